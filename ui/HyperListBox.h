#pragma once
// THyperListBox: a list box whose text takes ColorEnter while the mouse
// pointer is over it and ColorLeave while it is elsewhere, with the hand
// pointer. As the car list, it takes one row per car from the catalogue.

#include <functional>
#include <string>

#include "CarCatalogue.h"
#include "Controls.h"

class THyperListBox : public platform::TListBox, public CarList {
    Q_OBJECT
    Q_PROPERTY(quint32 ColorLeave READ ColorLeave WRITE SetColorLeave)
    Q_PROPERTY(quint32 ColorEnter READ ColorEnter WRITE SetColorEnter)
public:
    explicit THyperListBox(QWidget* owner = nullptr);

    TColor ColorLeave() const { return FColorLeave; }
    // Also puts the text into the colour at once.
    void SetColorLeave(TColor value);
    TColor ColorEnter() const { return FColorEnter; }
    // Shows from the next time the pointer comes over the list.
    void SetColorEnter(TColor value);

    // The row shows the name up to its first zero byte, from the game's code page.
    void Append(const std::string& displayName) override;

    // Asked for a row's tip, as 8-bit text, when the pointer rests on the
    // row; an empty text shows none.
    std::function<std::string(int row)> OnRowTip;

protected:
    // The pointer's enter and leave notifications; they go no further.
    bool event(QEvent* event) override;
    // The tip of the row under the pointer.
    bool viewportEvent(QEvent* event) override;

private:
    // No values of their own: black until the form description sets them.
    TColor FColorLeave = 0;
    TColor FColorEnter = 0;
};
