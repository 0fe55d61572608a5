// The reference for the start-up: one frameless 502 x 307 window, shown and
// closed once it has painted for the first time.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::FramelessWindowHint) { setFixedSize(502, 307); }

protected:
    bool event(QEvent* e) override
    {
        bool handled = QWidget::event(e);
        if (e->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return handled;
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
