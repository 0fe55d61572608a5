#pragma once
// The program's 32 x 32 icon in 16 colours, as XPM text (made by make_artwork).

extern const char* const QuendrixIconXpm[];
