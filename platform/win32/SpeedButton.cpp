#include "ErrorBox.h"
#include "Win32Controls.h"

namespace platform {

TSpeedButton::TSpeedButton(TForm* owner) : TControlBase(owner, std::make_unique<TSpeedButtonPrivate>(*this, owner)) {}

TSpeedButtonPrivate& PartOf(const TSpeedButton& button)
{
    return static_cast<TSpeedButtonPrivate&>(button.Private());
}

void TSpeedButton::SetCaption(const std::string& caption)
{
    PartOf(*this).SetCaption(caption);
}

TSpeedButtonPrivate::TSpeedButtonPrivate(TSpeedButton& button, TForm* owner)
    : TControlPrivate(button, owner), button_(button)
{
    WantStandIn(L"BUTTON", BS_OWNERDRAW);
}

void TSpeedButtonPrivate::SetCaption(const std::string& caption)
{
    caption_ = Wide(caption);
    SetAccessibleName(caption_);
    RefreshFont();
    Invalidate();
}

TSpeedButton::Edge TSpeedButton::CurrentEdge() const
{
    // Held with the pointer over it wins over hover, so the edge is sunken rather than raised.
    if (PartOf(*this).Down()) return Edge::Sunken;
    if (mouseInControl_) return Edge::Raised;
    return Edge::None;
}

bool TSpeedButtonPrivate::Inside(int x, int y) const
{
    const RECT bounds = Bounds();
    const POINT at{x, y};
    return PtInRect(&bounds, at) != FALSE;
}

void TSpeedButtonPrivate::MouseDown(int, int)
{
    pressed_ = true;
    down_ = true;
    Invalidate();
}

void TSpeedButtonPrivate::MouseMove(int x, int y)
{
    if (!pressed_) return;
    // Leaving the bounds while held lifts the edge and coming back sinks it again; it is redrawn
    // only when that changes.
    const bool down = Inside(x, y);
    if (down != down_) {
        down_ = down;
        Invalidate();
    }
}

void TSpeedButtonPrivate::MouseUp(int x, int y)
{
    if (!pressed_) return;
    pressed_ = false;
    down_ = false;
    Invalidate();
    // Both flags are cleared first, so the button is drawn up when OnClick runs; a release outside
    // the bounds gives no click.
    if (Inside(x, y)) Press();
}

void TSpeedButtonPrivate::Press()
{
    if (button_.OnClick) RunGuarded([this] { button_.OnClick(&button_); });
}

void TSpeedButtonPrivate::DoDefaultAction()
{
    // Posted, so that the screen reader's call returns before any box the
    // click shows.
    PostMessageW(StandIn(), BM_CLICK, 0, 0);
}

void TSpeedButtonPrivate::Paint(HDC dc)
{
    RECT area = Bounds();
    const TSpeedButton::Edge edge = button_.CurrentEdge();
    if (edge == TSpeedButton::Edge::Raised) DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
    if (edge == TSpeedButton::Edge::Sunken) DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT);
    RECT caption = area;
    InflateRect(&caption, -1, -1);
    // The caption sits one pixel inside the edge, and while sunken it moves one pixel right and
    // one pixel down.
    if (edge == TSpeedButton::Edge::Sunken) OffsetRect(&caption, 1, 1);
    HGDIOBJ old = SelectObject(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(button_.FontColor()));
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &caption,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

}  // namespace platform
