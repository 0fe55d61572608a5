#pragma once
// THyperCheckBox: a check box whose caption takes ColorEnter while the mouse
// pointer is over it and ColorLeave while it is elsewhere, with the hand pointer.

#include "Controls.h"

class THyperCheckBox : public platform::TCheckBox {
    Q_OBJECT
    Q_PROPERTY(quint32 ColorLeave READ ColorLeave WRITE SetColorLeave)
    Q_PROPERTY(quint32 ColorEnter READ ColorEnter WRITE SetColorEnter)
public:
    explicit THyperCheckBox(QWidget* owner = nullptr);

    TColor ColorLeave() const { return FColorLeave; }
    // Also puts the caption into the colour at once.
    void SetColorLeave(TColor value);
    TColor ColorEnter() const { return FColorEnter; }
    // Shows from the next time the pointer comes over the box.
    void SetColorEnter(TColor value);

protected:
    // The pointer's enter and leave notifications; they go no further.
    bool event(QEvent* event) override;

private:
    // No values of their own: black until the form description sets them.
    TColor FColorLeave = 0;
    TColor FColorEnter = 0;
};
