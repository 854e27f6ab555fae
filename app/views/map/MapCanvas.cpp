#include "app/views/map/MapCanvas.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>
#include <algorithm>

namespace {

const int kNoticePointSize = 12;
const int kNoticeMargin = 12;
// Below these it would not read at a glance.
const int kLeastNoticePointSize = 7;
const int kLeastNoticeMargin = 2;

}  // namespace

MapCanvas::MapCanvas(QWidget* parent) : QGraphicsView(parent)
{
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setDragMode(ScrollHandDrag);
    setTransformationAnchor(AnchorViewCenter);
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    QGraphicsView::mousePressEvent(event);
    emit mousePress(event);
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    emit mouseRelease(event);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    QGraphicsView::mouseMoveEvent(event);
    emit mouseMove(event);
}

void MapCanvas::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() != Qt::ControlModifier) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const qreal factor = event->angleDelta().y() > 0 ? 2 : 0.5;
    scale(factor, factor);
    event->accept();
}

// While Ctrl is held, zooming keeps the point under the mouse in place.
void MapCanvas::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        setTransformationAnchor(AnchorUnderMouse);
}

void MapCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        setTransformationAnchor(AnchorViewCenter);
}

void MapCanvas::setNotice(const QString& text)
{
    if (!notice_) {
        if (text.isEmpty())
            return;
        // On the view, not in the scene: the scene's rectangle, which
        // scrolling and fitting follow, keeps to the map.
        notice_ = new QLabel(this);
        notice_->setTextFormat(Qt::PlainText);
        notice_->setAlignment(Qt::AlignCenter);
        // Its size is not the style sheet's: a narrow canvas makes it smaller.
        notice_->setStyleSheet(QStringLiteral("background: #fffff0; border: 1px solid gray"));
    }
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
    placeNotice();
}

QString MapCanvas::notice() const
{
    return notice_ && !notice_->isHidden() ? notice_->text() : QString();
}

void MapCanvas::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    placeNotice();
}

void MapCanvas::placeNotice()
{
    if (!notice_ || notice_->isHidden())
        return;
    // On one line when the canvas has room for it, else wrapped to the
    // canvas's width: a narrow pane (the default layout on a small screen)
    // would cut it at both ends. A word wider than the canvas makes the
    // margin, then the letters, smaller until it fits or reads no more.
    const int room = std::max(1, width() - 2 * frameWidth());
    QFont font = notice_->font();
    font.setPointSize(kNoticePointSize);
    notice_->setFont(font);
    notice_->setMargin(kNoticeMargin);
    notice_->setWordWrap(false);
    QSize size = notice_->sizeHint();
    if (size.width() > room) {
        notice_->setWordWrap(true);
        while (notice_->minimumSizeHint().width() > room) {
            if (notice_->margin() > kLeastNoticeMargin)
                notice_->setMargin(std::max(kLeastNoticeMargin, notice_->margin() - 4));
            else if (font.pointSize() > kLeastNoticePointSize) {
                font.setPointSize(font.pointSize() - 1);
                notice_->setFont(font);
            } else
                break;
        }
        size = QSize(room, notice_->heightForWidth(room));
    }
    notice_->resize(size);
    QRect box = notice_->rect();
    box.moveCenter(rect().center());
    notice_->move(box.topLeft());
    notice_->raise();
}
