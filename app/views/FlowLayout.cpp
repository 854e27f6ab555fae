/*
 * Lays items out left to right and starts a new line when the next item would overflow. arrange()
 * both measures, for heightForWidth(), and places, for setGeometry(), so the height reported
 * matches the placement. The layout owns its items: insertWidget() and addItem() store them,
 * takeAt() hands one back, and the destructor deletes what remains.
 */
#include "app/views/FlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <vector>

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    addChildWidget(widget);
    if (index < 0 || index > items_.size())
        index = items_.size();
    items_.insert(index, new QWidgetItem(widget));
    // Asks for a new layout pass, since an insertion moves every later item.
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int FlowLayout::count() const
{
    return items_.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // QList::value gives null for an out-of-range index, as itemAt() must.
    return items_.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // Measures only; a zero height does no harm, as arrange() uses only the rect's x, y and width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    // All on one line, when there is room for it.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        width += size.width();
        height = std::max(height, size.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Spacing counts only between shown items: three 50-wide items with spacing 3 give 150 + 2*3 =
    // 156, plus the side margins.
    return QSize(width + std::max(0, shown - 1) * spacing() + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on its line, as narrow as it can be.
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A negative spacing() counts as no gap.
    const int gap = std::max(0, spacing());
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    std::vector<Placed> line;
    int y = area.y();
    int lineWidth = 0, lineHeight = 0;
    const auto finishLine = [&] {
        if (line.empty())
            return;
        if (place) {
            int x = area.x();
            for (const Placed& p : line) {
                // Separators and the like stand as tall as their line.
                const int height = p.item->expandingDirections() & Qt::Vertical ? lineHeight : p.size.height();
                // An item shorter than its line is centred: a 20-high item on a 30-high line goes
                // down (30-20)/2 = 5.
                p.item->setGeometry(QRect(x, y + (lineHeight - height) / 2, p.size.width(), height));
                x += p.size.width() + gap;
            }
        }
        y += lineHeight + gap;
        line.clear();
        lineWidth = lineHeight = 0;
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the line (a long name in a box) narrows to it,
        // down to its own minimum.
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        size.setWidth(std::max(std::min(size.width(), area.width()), item->minimumSize().width()));
        // An item always joins an empty line, so a line never stays empty and an over-wide item
        // gets a line of its own.
        if (!line.empty() && lineWidth + gap + size.width() > area.width())
            finishLine();
        lineWidth += (line.empty() ? 0 : gap) + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.push_back({item, size});
    }
    finishLine();
    const int taken = y == area.y() ? 0 : y - gap - area.y();
    const QMargins m = contentsMargins();
    return taken + m.top() + m.bottom();
}
