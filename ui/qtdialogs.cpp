/*
 * Implements the program's dialogs on Qt widgets. Each box gets its parent from DialogOwner and
 * goes through PrepareModal just before exec(), so it stays above any shown stay-on-top window and
 * is raised and focused once the modal loop shows it. Message boxes force plain text. File dialogs
 * run through runFileDialog, which switches to Qt's own dialog while such a window is shown and
 * installs TFileListModel to format its columns. qtFilter turns pipe-separated filter strings into
 * Qt's form.
 */
#include "qtdialogs.h"

#include "translatemsg.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// A widget parent gives its top-level window. A non-widget or null parent falls back to the active
// modal widget, then to the active window, which may itself be null.
QWidget *DialogOwner(QObject *parent)
{
    if (auto *widget = qobject_cast<QWidget *>(parent))
        return widget->window();
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

bool PrepareModal(QWidget *dialog)
{
    bool onTopShown = false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != dialog && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            onTopShown = true;
    }
    if (onTopShown)
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Runs once the modal loop has shown the dialog.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->raise();
        dialog->activateWindow();
    });
    return onTopShown;
}

namespace {

// None falls through to NoIcon, as does any value outside the enumeration.
QMessageBox::Icon qtIcon(TDialogs::Icon icon)
{
    switch (icon) {
    case TDialogs::Icon::None:
        break;
    case TDialogs::Icon::Information:
        return QMessageBox::Information;
    case TDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case TDialogs::Icon::Critical:
        return QMessageBox::Critical;
    case TDialogs::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Qt's own file dialog shows sizes and dates in the system's formats, and
// names a folder's type only in the languages Qt has translated (French it
// has not): the program's language decides them.
class TFileListModel final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Only the display text of columns 1 to 3 is rewritten. Names, icons, other roles and a
        // source that is not a file-system model pass through unchanged.
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case 1:
            // Folders show no size. Files use the program's locale, e.g. 2457600 bytes shows as
            // 2.34 MiB in English.
            return info.isDir() ? QString() : QLocale().formattedDataSize(info.size());
        case 2:
            if (info.isDir())
                return TranslateMsg(QStringLiteral("Folder"));
            // Files keep the type text the source model gives.
            break;
        case 3:
            return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// A file dialog of our own where a selector is shown: the system's dialog
// cannot be kept above it.
QString runFileDialog(QFileDialog &dialog)
{
    // PrepareModal returns true only while a stay-on-top window is shown, and a native dialog
    // could open beneath it.
    if (PrepareModal(&dialog))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Qt's own dialog takes it once shown (the system's has no use for it).
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.setProxyModel(new TFileListModel(&dialog)); });
    // Cancel and an empty selection both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void TQtDialogs::message(const QString &title, const QString &text, Icon icon, QObject *parent)
{
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::Ok, DialogOwner(parent));
    box.setTextFormat(Qt::PlainText);
    PrepareModal(&box);
    box.exec();
}

bool TQtDialogs::question(const QString &title, const QString &text, QObject *parent)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, DialogOwner(parent));
    box.setTextFormat(Qt::PlainText);
    // No is the default, so a stray Enter declines.
    box.setDefaultButton(QMessageBox::No);
    PrepareModal(&box);
    return box.exec() == QMessageBox::Yes;
}

bool TQtDialogs::choose(const QString &title, const QString &text, const QString &proceed, const QString &refuse,
                        QObject *parent)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, DialogOwner(parent));
    box.setTextFormat(Qt::PlainText);
    QPushButton *yes = box.addButton(proceed, QMessageBox::AcceptRole);
    QPushButton *no = box.addButton(refuse, QMessageBox::RejectRole);
    // Enter and Escape both pick the refusing button, so only a click on the proceed button
    // returns true.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    PrepareModal(&box);
    box.exec();
    return box.clickedButton() == yes;
}

QString TQtDialogs::openFile(const QString &title, const QString &folder, const QString &filter, QObject *parent)
{
    QFileDialog dialog(DialogOwner(parent), title, folder, qtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString TQtDialogs::saveFile(const QString &title, const QString &fileName, const QString &filter, QObject *parent)
{
    // The name is split so the dialog opens in the file's folder with the name already filled in.
    // A bare name resolves against the current directory.
    const QFileInfo offered(fileName);
    QFileDialog dialog(DialogOwner(parent), title, offered.absolutePath(), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(offered.fileName());
    return runFileDialog(dialog);
}

std::optional<QString> TQtDialogs::inputText(const QString &title, const QString &label, const QString &value,
                                             QObject *parent)
{
    QInputDialog dialog(DialogOwner(parent));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // The box's own label shows the text as typed, as every box does.
    for (QLabel *shown : dialog.findChildren<QLabel *>())
        shown->setTextFormat(Qt::PlainText);
    dialog.setTextValue(value);
    PrepareModal(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString TQtDialogs::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Entries are read in pairs: a description, then its patterns. A trailing description without
    // patterns is dropped, and an empty filter gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}
