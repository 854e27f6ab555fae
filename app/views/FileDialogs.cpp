#include "app/views/FileDialogs.h"

#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QRegularExpression>

#include "app/views/OperatorLocale.h"

namespace {

// The dialog's files with their sizes and dates in the operator's locale.
class OperatorFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == SizeColumn && !files->isDir(source))
                return operatorDataSize(files->size(source));
            if (index.column() == DateColumn)
                return operatorShortDateTime(files->lastModified(source));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // QFileSystemModel's columns: name, size, type, date modified.
    static const int SizeColumn = 1;
    static const int DateColumn = 3;
};

// "csv" of "Файл CSV (*.csv);;Все файлы (*.*)": the first filter's first
// suffix; none for a filter of every file.
QString firstSuffix(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter.section(QStringLiteral(";;"), 0, 0)).captured(1);
}

QString ask(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
            QFileDialog::AcceptMode mode)
{
    std::unique_ptr<QFileDialog> dialog = newFileDialog(parent, caption, folder, filter, mode);
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    return dialog->selectedFiles().value(0);
}

}  // namespace

std::unique_ptr<QFileDialog> newFileDialog(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter, QFileDialog::AcceptMode mode)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption, folder, filter);
    // The platform's own dialog would show neither the model nor Qt's
    // Russian texts.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without a suffix gets the filter's before the dialog asks
    // whether to replace a file, so that it asks about the file written.
    if (mode == QFileDialog::AcceptSave)
        dialog->setDefaultSuffix(firstSuffix(filter));
    dialog->setProxyModel(new OperatorFileModel(dialog.get()));
    return dialog;
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return ask(parent, caption, folder, filter, QFileDialog::AcceptSave);
}

QString askOpenFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return ask(parent, caption, folder, filter, QFileDialog::AcceptOpen);
}
