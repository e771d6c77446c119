#pragma once

// What the control's own windows ask of the desktop: an information box, starting another
// program, finding one on the PATH. The control reaches them only through a Desktop, so a
// host may show them its own way and tests can play them without anyone answering.

#include "orvix/export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace orvix {

// Caption of the library's message boxes.
ORVIX_API QString libraryTitle();

class ORVIX_API Desktop {
public:
    virtual ~Desktop();
    // A modal information box with an OK button.
    virtual void information(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Starts `program` with `arguments`, without a shell and without waiting; false when it
    // could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // The path of a program on the PATH, empty when there is none.
    virtual QString findExecutable(const QString& name) = 0;
};

// The real desktop: QMessageBox (when the host runs widgets), QProcess, QStandardPaths.
class ORVIX_API SystemDesktop : public Desktop {
public:
    void information(QWidget* parent, const QString& caption, const QString& text) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
    QString findExecutable(const QString& name) override;
};

} // namespace orvix
