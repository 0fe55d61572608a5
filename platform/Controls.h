#pragma once
// The form and the plain controls the window is made of, with the settings a
// form description gives them: a font height in pixels (negative, as the
// character height), a font colour and a background colour as TColor values.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QWidget>
#include <functional>

#include "Colors.h"

class QMouseEvent;

namespace platform {

// Font heights: -n asks for characters n pixels high; a positive value is
// taken the same way, since our fonts carry no internal leading to speak of.
void ApplyFontHeight(QWidget* widget, int height);
// A font colour painted in the given palette roles.
void ApplyColor(QWidget* widget, TColor color, std::initializer_list<QPalette::ColorRole> roles);

// A top-level window. OnCreate runs once the window and its controls are
// complete, before it is first shown; what it throws goes to the error box.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TForm(QWidget* parent = nullptr);

    // The window's own text. The taskbar shows the application title instead.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }

    std::function<void(QObject* sender)> OnCreate;
    void DoCreate();

private:
    QString caption_;
};

// A picture shown at its natural size from the top-left corner.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* owner = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// Text without a background, sized to its caption.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
public:
    explicit TLabel(QWidget* owner = nullptr);
    // Hides QLabel's, so that every caption set sizes the label anew.
    void setText(const QString& text);

    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    int FontHeight() const { return fontHeight_; }
    void SetFontHeight(int height);

private:
    TColor fontColor_ = clWindowText;
    int fontHeight_ = 0;
};

// A single-selection list that keeps its rows in the order they came.
class TListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
public:
    explicit TListBox(QWidget* owner = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // A colour equal to the current one changes nothing and redraws nothing.
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    int FontHeight() const { return fontHeight_; }
    void SetFontHeight(int height);

    // The selected row, counted from 0; -1 while none is selected.
    int ItemIndex() const;
    void SetItemIndex(int row);

private:
    TColor color_ = 0x80000005;
    TColor fontColor_ = clWindowText;
    int fontHeight_ = 0;
};

// A check box whose whole area is filled with its colour. OnMouseDown runs on
// a press of any mouse button, before the box's own ticking.
class TCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
public:
    explicit TCheckBox(QWidget* owner = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);
    int FontHeight() const { return fontHeight_; }
    void SetFontHeight(int height);

    using MouseEvent =
        std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
    MouseEvent OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor color_ = clBtnFace;
    TColor fontColor_ = clWindowText;
    int fontHeight_ = 0;
};

}  // namespace platform
