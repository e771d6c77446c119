#include "orvix/desktop.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

namespace orvix {

QString libraryTitle() {
    return QStringLiteral("orvix");
}

Desktop::~Desktop() = default;

void SystemDesktop::information(QWidget* parent, const QString& caption, const QString& text) {
    // A host without widgets (a command-line tool) gets no box rather than a crash.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMessageBox::information(parent, caption, text);
}

bool SystemDesktop::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

QString SystemDesktop::findExecutable(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

} // namespace orvix
