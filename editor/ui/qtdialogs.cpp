#include "ui/qtdialogs.h"

#include <QFileDialog>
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

} // namespace

Answer QtDialogs::message(QWidget* parent, const MessageRequest& r) {
    QMessageBox box(parent);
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
