#pragma once
// quendrix-cli games: the game folders found on this computer.

// Prints one game folder a line on standard output; a search cut short by its
// time bound, or one that found nothing, is told on standard error. The exit
// status: 0 when a game was found, 1 when none was.
int RunGames();
