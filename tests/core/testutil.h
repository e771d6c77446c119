/*
 * Shared helpers for the core tests. utf16File builds REF-style bytes, and realData resolves a
 * path inside the build's real-data folder. CatalogueFixture gives each test its own temporary
 * folder with a freshly rebuilt catalogue, and its file helpers read and write inside that folder.
 * RecordingProgress keeps the last value sent to each progress call.
 */
#pragma once

#include "core/catalogue.h"
#include "core/progress.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace kestrin::test {

// REF text as UTF-16 LE with the byte-order mark.
inline QByteArray utf16File(const QString& text) {
    // FF FE is the little-endian byte-order mark; each QChar then adds its low byte before its
    // high byte, so "A" becomes FF FE 41 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

inline QString realData(const char* relative) {
    // KESTRIN_REALDATA is a build-time macro naming the folder; the relative part is read as UTF-8
    // and joined to it.
    return QDir(QStringLiteral(KESTRIN_REALDATA)).filePath(QString::fromUtf8(relative));
}

// A temporary folder with a fresh catalogue in it.
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The folder is checked before emplace, so a failed temporary folder stops the test before
        // any catalogue file is made.
        catalogue.emplace(Catalogue::rebuild(dir.filePath(QStringLiteral("kestrin.dre"))));
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; a failed open is reported and the path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray readFile(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
    std::optional<Catalogue> catalogue;
};

// Records what a load or save reports to the main window.
struct RecordingProgress : ProgressStatus {
    // -1 means the value was never set; calls counts setValue calls only.
    int maximum = -1, current = -1, calls = 0;
    QString status;
    void setMaximum(int m) override { maximum = m; }
    void setValue(int v) override {
        current = v;
        ++calls;
    }
    int value() const override { return current; }
    void setStatusText(const QString& t) override { status = t; }
};

} // namespace kestrin::test
