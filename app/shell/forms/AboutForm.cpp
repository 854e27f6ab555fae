#include "app/shell/forms/AboutForm.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include "app/views/ViewFactory.h"
#include "ui_AboutForm.h"

namespace {

const char* const MakerWebAddress = "https://norvath.example";

}  // namespace

AboutForm::AboutForm(QWidget* parent) : QDialog(parent), ui_(new Ui::AboutFormClass)
{
    ui_->setupUi(this);
    setWindowTitle(QStringLiteral("О программе \"Lettrova\""));
    ui_->lbApplicationName->setText(QStringLiteral("Lettrova"));
    ui_->label->setText(QStringLiteral("Версия:"));
    ui_->btClose->setText(QStringLiteral("Закрыть"));
    ui_->lbImage->setPixmap(QPixmap(QStringLiteral(":/Resources/brennik.png")));
    ui_->lbVersion->setText(Views::applicationVersionText());
    ui_->lbDeveloper->setText(QStringLiteral("Norvath"));
    ui_->lbWebSite->setTextFormat(Qt::PlainText);
    ui_->lbWebSite->setText(QLatin1String(MakerWebAddress));
    connect(ui_->btClose, &QPushButton::clicked, this, &QDialog::accept);
}

AboutForm::~AboutForm() = default;

void AboutForm::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, QColor(QStringLiteral("#FFFFFF")));
    gradient.setColorAt(1, QColor(QStringLiteral("#808080")));
    QPainter painter(this);
    painter.fillRect(area, gradient);
}
