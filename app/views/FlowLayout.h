#pragma once
// A row of controls that wraps onto further lines when the room is narrower
// than the row, so that every control of a bar stays whole and in reach in a
// small window. Items are laid out in order, at their preferred sizes, each
// line's items centred on it; hidden items and spacers take no room.

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Puts `widget` before the item at `index` (at the end when out of range).
    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (or only measures, when `place` is false);
    // gives the height taken.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
};
