#pragma once
// The window's behaviours that both toolkits show alike, each written once:
// a case works the window through a WindowDriver, which each toolkit's tests
// give (tests/ui for Qt, tests/windows for Win32), and checks the car files
// and the boxes the window showed.

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace windowcases {

// The mode boxes in the form's order: low, medium, sabotage.
using Ticks = std::array<bool, 3>;
enum class BoxAction { LeftClick, RightClick, MiddleClick, LeftPressReleasedOutside, TabThenSpace };
enum class Button { Update, Restore, Exit };

// What the user does, in the toolkit's own events.
class WindowDriver {
public:
    virtual ~WindowDriver() = default;
    // Starts the window as the program does, the open dialog answered with
    // that path or cancelled; a fatal failure when the window does not show.
    virtual void Start(const std::optional<std::string>& answer) = 0;
    virtual void Close() = 0;
    virtual bool Visible() const = 0;
    virtual std::vector<std::string> Rows() const = 0;
    virtual void ClickRow(int row) = 0;
    virtual Ticks ShownTicks() const = 0;
    // Sets the boxes without any handler running.
    virtual void SetTicks(const Ticks& ticks) = 0;
    virtual void OnBox(int box, BoxAction action) = 0;
    virtual void Click(Button button) = 0;
    // A left press on a button, and its release away from every button.
    virtual void Hold(Button button) = 0;
    virtual void ReleaseOffTheButtons() = 0;
};

struct Case {
    const char* name;
    void (*run)(WindowDriver& window);
};
const std::vector<Case>& Cases();

inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

}  // namespace windowcases
