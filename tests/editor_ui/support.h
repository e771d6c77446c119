#pragma once

// What the window suites share: a QApplication, a temporary home for settings and the Wine
// prefix, REF fixtures, a recording program starter and a main window on a scratch catalogue.

#include "core/catalogue.h"
#include "core/programstart.h"
#include "core/scripteddialogs.h"
#include "ui/principal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class QComboBox;
class QWidget;

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace kestrin {
inline void PrintTo(const MessageRequest& m, std::ostream* os) {
    *os << "{\"" << m.text.toStdString() << "\", \"" << m.caption.toStdString() << "\", icon "
        << int(m.icon) << ", buttons " << int(m.buttons) << ", default " << int(m.defaultButton)
        << "}";
}
} // namespace kestrin

namespace kestrin::test {

ObjectRecord row(const char* tipo, const char* archivo, const char* clase,
                 const char* descripcion = "d");

// Writes a REF file holding these rows (as the editor saves them).
void writeRef(const QString& path, const std::vector<ObjectRecord>& rows);

void clearSettings();

// From now on, storing a row of that name in `abrir` fails with the reason "disco lleno".
void refuseInsertsOf(Catalogue& catalogue, const char* name);

// The question before an object of that name is replaced.
MessageRequest overwrite(const QString& name);

class RecordingStarter final : public ProgramStarter {
public:
    bool start(const Launch& launch) override {
        launches.push_back(launch);
        return succeed;
    }
    std::vector<Launch> launches;
    bool succeed = true;
};

// Clicks, keys and choices through the widgets themselves.
void click(QWidget* button);
void choose(QComboBox* box, const QString& entry); // by keyboard, as a user picks it
void clickRow(principal& window, const QString& name);
// Where the focus goes from `start` on each press of Tab, by control name (a control that
// hands its focus to an inner box, as a combo box with free text does, counts as itself).
QStringList tabWalk(QWidget* start, int presses);
// Labels and check boxes of `parent` whose caption does not fit their width.
QStringList cutCaptions(QWidget* parent);

// A main window on a catalogue in a temporary folder, shown.
class EditorTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingStarter starter;
    std::unique_ptr<principal> window;
    QString catalogue = dir.filePath(QStringLiteral("kestrin.dre"));
    QString ref = dir.filePath(QStringLiteral("Ruta/ruta.ref"));

    void SetUp() override;
    void TearDown() override;

    // Opens `path` through the menu, the file dialog answering with it.
    void openThroughMenu(const QString& path);
    // The fixture's usual file: five rows, two sharing a name, one with an empty name.
    static std::vector<ObjectRecord> sample();
    QStringList listed() const;
    std::vector<ObjectRecord> rowsNamed(const QString& name);
};

} // namespace kestrin::test
