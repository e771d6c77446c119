// Screenshots of a canvas drawn under Mesa: their names and counter, JPEG instead of BMP,
// the location probe, and the pictures folder when the location takes no files.
#include "orvix/sfCanvas.h"
#include "scripted_desktop.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvix;

namespace {

QSettings counterStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tamsel"),
                     QStringLiteral("Tamsel"));
}
const QString counterKey = QStringLiteral("orvix/LastScreenshot");

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        counterStore().remove(counterKey);
        window.resize(64, 48);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        canvas = new sfCanvas(&window);
        layout->addWidget(canvas);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        canvas->setSkyTexture(QStringLiteral("/nonexistent/sky.jpg"));
        canvas->setDesktop(desktop);
        canvas->Startup();
        ASSERT_TRUE(canvas->OK());
        canvas->initDefaults();
        canvas->setBackColor(0x0000FF); // red in the host's form
        ASSERT_TRUE(canvas->beginScene());
        canvas->endScene();
        prefix = folder.filePath(QStringLiteral("SHOT"));
        canvas->screenshotLocation = prefix;
    }

    // The counter as stored, -1 when there is none.
    static qint64 counter() { return counterStore().value(counterKey, -1).toLongLong(); }

    // A picture of the drawn frame: the control's size, red.
    void expectShot(const QString& path, const char* format) {
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(format)) << path.toStdString();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.size(), canvas->pixelSize());
        const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_GT(c.red(), 240);
        EXPECT_LT(c.green() + c.blue(), 20);
    }

    QWidget window;
    sfCanvas* canvas = nullptr;
    std::shared_ptr<test::ScriptedDesktop> desktop = std::make_shared<test::ScriptedDesktop>();
    QTemporaryDir folder;
    QString prefix;
};

} // namespace

TEST_F(Screenshots, NamesCarryTheLastThreeDigitsOfTheCounterWhichMovesOn) {
    struct Row {
        qint64 stored; // -1: no counter yet
        const char* digits;
    } rows[] = {{-1, "000"}, {7, "007"}, {42, "042"}, {123, "123"}, {1234, "234"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.digits);
        if (row.stored >= 0) counterStore().setValue(counterKey, row.stored);
        canvas->saveImage();
        expectShot(prefix + QLatin1String(row.digits) + QStringLiteral(".bmp"), "bmp");
        EXPECT_EQ(counter(), std::max<qint64>(row.stored, 0) + 1);
    }
    EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(Screenshots, JpegReplacesTheBitmap) {
    QFile stale(prefix + QStringLiteral("000.bmp")); // an older shot of the same number
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    canvas->screenshotSaveAsJpg = true;
    canvas->saveImage();
    expectShot(prefix + QStringLiteral("000.jpg"), "jpeg");
    EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("000.bmp")));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"SHOT000.jpg"});
    EXPECT_EQ(counter(), 1);

    // A JPEG that cannot be written (a folder holds its name) leaves the shot as a bitmap.
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("001.jpg")));
    canvas->saveImage();
    expectShot(prefix + QStringLiteral("001.bmp"), "bmp");
    EXPECT_EQ(counter(), 2);
}

TEST_F(Screenshots, ALocationThatCannotBeListedIsReplacedAndTheUserTold) {
    const QString missing = folder.filePath(QStringLiteral("gone/SHOT"));
    canvas->screenshotLocation = missing;
    QSignalSpy changed(canvas, &sfCanvas::PropertyChanged);
    canvas->saveImage();

    // The library's folder, unless it takes no files.
    const QString library = libraryFolder();
    const QString target = QFileInfo(library).isWritable()
                               ? library
                               : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].caption, libraryTitle());
    EXPECT_EQ(desktop->messages[0].text,
              QStringLiteral("Screenshot location save error (") + missing +
                  QStringLiteral(")\nThis has been changed to ") + target);
    EXPECT_EQ(canvas->screenshotLocation, target + QStringLiteral("/VUROZ"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), u"screenshotLocation");
    const QString shot = target + QStringLiteral("/VUROZ000.bmp");
    expectShot(shot, "bmp");
    QFile::remove(shot);
    EXPECT_EQ(counter(), 1);
}

TEST_F(Screenshots, AFolderThatTakesNoFilesGivesWayToThePicturesFolder) {
    // /proc can be listed but takes no files, whoever runs the test.
    canvas->screenshotLocation = QStringLiteral("/proc/SHOT");
    canvas->saveImage();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    expectShot(pictures + QStringLiteral("/SHOT000.bmp"), "bmp");
    EXPECT_EQ(canvas->screenshotLocation, u"/proc/SHOT"); // the setting stays the user's
    EXPECT_TRUE(desktop->messages.empty());
    EXPECT_EQ(counter(), 1);

    // Nowhere to write: nothing is numbered.
    const QString dirs =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
    QFile file(dirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XDG_PICTURES_DIR=\"/proc/pictures\"\n");
    file.close();
    canvas->saveImage();
    QFile::remove(dirs);
    EXPECT_EQ(counter(), 1);
    QDir(pictures).removeRecursively();
}
