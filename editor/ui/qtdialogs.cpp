#include "ui/qtdialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>

namespace kestrin {

namespace {

QMessageBox::StandardButton button(Answer a) {
    switch (a) {
    case Answer::yes:
        return QMessageBox::Yes;
    case Answer::no:
        return QMessageBox::No;
    case Answer::cancel:
        return QMessageBox::Cancel;
    case Answer::ok:
        break;
    }
    return QMessageBox::Ok;
}

// A message box centred on its parent's window where that window is now, and wide enough
// for its whole caption: a short text alone would make the box narrower than its title.
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // Added last: setting the icon or the buttons lays the box out anew. The title bar's
        // font is the window system's; the box's own, a little wider, with room for the
        // icon and the buttons beside the caption, stands in for it.
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            const int title = QFontMetrics(font()).horizontalAdvance(windowTitle()) * 23 / 20 + 120;
            grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        QMessageBox::showEvent(event);
        if (const QWidget* owner = parentWidget(); owner && owner->window()->isVisible())
            move(owner->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
};

} // namespace

Answer QtDialogs::message(QWidget* parent, const MessageRequest& r) {
    MessageBox box(parent);
    box.setWindowTitle(r.caption);
    QString text = r.text;
    box.setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(r.icon == Icon::critical      ? QMessageBox::Critical
                : r.icon == Icon::exclamation ? QMessageBox::Warning
                : r.icon == Icon::information ? QMessageBox::Information
                                              : QMessageBox::NoIcon);
    switch (r.buttons) {
    case Buttons::ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::yesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::yesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    box.setDefaultButton(button(r.defaultButton));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::yes;
    case QMessageBox::No:
        return Answer::no;
    case QMessageBox::Cancel:
        return Answer::cancel;
    default:
        break;
    }
    // Closing a box by its frame: OK for a notice, Cancel or No for a question.
    if (r.buttons == Buttons::ok) return Answer::ok;
    return r.buttons == Buttons::yesNoCancel ? Answer::cancel : Answer::no;
}

std::optional<QString> QtDialogs::file(QWidget* parent, const FileRequest& r) {
    QFileDialog dialog(parent, r.title, r.startFolder);
    // The list shows the descriptions alone, as they are written ("Archivos REF").
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(nameFilters(r.filter));
    if (r.kind == FileRequest::Kind::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!r.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::folder(QWidget* parent, const FolderRequest& r) {
    const QString chosen = QFileDialog::getExistingDirectory(parent, r.title, r.startFolder);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

} // namespace kestrin
