#pragma once
// The events a form's handlers take, the same on every system.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// What an event's Sender points to: any control or form.
class TObject {
public:
    virtual ~TObject() = default;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The keys and buttons down during a mouse event.
using TShiftState = std::uint32_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

using TNotifyEvent = std::function<void(TObject* Sender)>;
// Asked for the tip of a row of a list, counted from 0, when the pointer
// rests on it; an empty text shows none.
using TRowTipEvent = std::function<std::string(int Row)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

enum class TCursor { crDefault, crHandPoint };

// A font as the form description gives it: face, height (-n asks for
// characters n pixels high), bold or not, colour. The toolkit picks the face
// it has for the name.
struct TFontSpec {
    const char* face;
    int height;
    bool bold;
};

}  // namespace platform
