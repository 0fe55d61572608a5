#include "SpeedButton.h"

#include "ErrorBox.h"

namespace platform {

void TSpeedButton::SetCaption(const std::string& caption)
{
    caption_ = Wide(caption);
    RefreshFont();
    Invalidate();
}

TSpeedButton::Edge TSpeedButton::CurrentEdge() const
{
    if (down_) return Edge::Sunken;
    if (mouseInControl_) return Edge::Raised;
    return Edge::None;
}

bool TSpeedButton::MouseNotification(Notification notification)
{
    const bool inside = notification == Notification::MouseEnter;
    if (inside != mouseInControl_) {
        mouseInControl_ = inside;
        Invalidate();
    }
    return false;  // not taken: on to the form, as any control does
}

bool TSpeedButton::Inside(int x, int y) const
{
    const RECT bounds = Bounds();
    const POINT at{x, y};
    return PtInRect(&bounds, at) != FALSE;
}

void TSpeedButton::MouseDown(int, int)
{
    pressed_ = true;
    down_ = true;
    Invalidate();
}

void TSpeedButton::MouseMove(int x, int y)
{
    if (!pressed_) return;
    const bool down = Inside(x, y);
    if (down != down_) {
        down_ = down;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(int x, int y)
{
    if (!pressed_) return;
    pressed_ = false;
    down_ = false;
    Invalidate();
    if (Inside(x, y) && OnClick) RunGuarded([this] { OnClick(this); });
}

void TSpeedButton::Paint(HDC dc)
{
    RECT area = Bounds();
    const Edge edge = CurrentEdge();
    if (edge == Edge::Raised) DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
    if (edge == Edge::Sunken) DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT);
    RECT caption = area;
    InflateRect(&caption, -1, -1);
    if (edge == Edge::Sunken) OffsetRect(&caption, 1, 1);
    HGDIOBJ old = SelectObject(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(FontColor()));
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &caption,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

}  // namespace platform
