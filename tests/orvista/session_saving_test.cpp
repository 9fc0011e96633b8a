// Saving a session to disk: the session folder with its description, save all and save one into
// "Готовые" (and "Исходные" first when processing is on), names the operator typed that would leave the
// folder, saves that fail, and a saved frame read back by Qt and by ImageMagick.
#include <QtTest>

#include <unistd.h>
#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "file_size_limit.h"
#include "patterned_picture.h"
#include "refinex/refinex.h"
#include "session/session_saving.h"

using namespace orvista::session;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields an empty array, so comparisons against it fail instead
    // of reading missing data.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::uint32_t le32(const QByteArray& bytes, int offset) {
    std::uint32_t value = 0;
    // memcpy copies the four bytes into an integer without an unaligned pointer read. The callers
    // use it on the BMP file header fields.
    std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

// Every file under `root`, relative to it, sorted.
QStringList filesUnder(const QString& root) {
    QStringList files;
    // Hidden and system files are listed as well, so a leftover temporary file would show up and
    // break the exact comparisons below.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Paths are made relative to root, so the expectations do not depend on where
        // QTemporaryDir was created.
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// A session of patterned frames taken one minute and five seconds apart, with its save settings.
struct Session {
    // The pictures own the pixel buffers, and each SessionFrame holds only a raw pointer into one
    // of them, so frames stay valid only while this Session lives.
    std::vector<std::unique_ptr<orvista::Picture>> pictures;
    std::vector<SessionFrame> frames;
    SaveSettings settings;

    Session(const QString& folder, int count, int width = 32, int height = 6, int bits = 8) {
        settings.folder = folder;
        settings.sessionName = QStringLiteral("Опыт");
        // The header built for the given size and depth is copied into the settings, and the saved
        // files take their dimensions from it.
        settings.picture = *orvista::pictureHeaderFor(width, height, bits);
        // Both bands are off, so a saved file holds only the frame and savedPixels can take
        // everything after the headers.
        settings.bands = {false, false, {}, {}};
        for (int i = 0; i < count; ++i) {
            pictures.push_back(orvista_test::patternedPicture(width, height, bits));
            // The first four bytes become 40, 50, 60 and so on, so frames with the same pattern
            // still differ.
            std::memset(pictures.back()->pixels(), 40 + 10 * i, 4);  // each frame its own
            SessionFrame frame;
            frame.pixels = pictures.back()->pixels();
            // Frame i is captured at 10:i:5i with elapsed 0:i:5i, and the file name ends with the
            // elapsed numbers: index 2 ends in _0_2_10.
            frame.captureTime = QDateTime(QDate(2026, 12, 17), QTime(10, i, 5 * i));
            frame.elapsed = {0, i, 5 * i};
            // The comment, к1 and onward, is the part of the file name that
            // namesThatWouldLeaveTheFolder replaces.
            frame.comment = QStringLiteral("к%1").arg(i + 1);
            frames.push_back(frame);
        }
    }
    QByteArray framePixels(int i) const {
        // The pixels are copied into a QByteArray so they can be compared byte for byte with the
        // data read back from a file.
        return QByteArray(reinterpret_cast<const char*>(pictures[i]->pixels()),
                          static_cast<qsizetype>(pictures[i]->pixelBytes()));
    }
};

// The pixels of a saved file without bands: everything after the headers (rows need no padding here).
QByteArray savedPixels(const QString& path, int bits) {
    QByteArray file = contents(path);
    // An 8-bit file has a 14-byte file header, a 40-byte info header and a 256-entry palette of 4
    // bytes each, giving 1078 bytes. A 24-bit file has only the two headers, 54 bytes.
    return file.mid(bits == 8 ? 1078 : 54);
}

// Processing that records the order of events: each call notes which files existed at that moment.
struct RecordingProcessing {
    QString folder;
    QList<QStringList> filesSeenAtEachCall;
    FrameProcessing processing() {
        // The first function reports processing as switched on, so the saving code writes
        // originals before processed frames.
        return {[] { return true; },
                [this](std::uint8_t* pixels, int width, int height, int bits) {
                    // The listing taken at each call shows which files had already been written
                    // when that frame was processed.
                    filesSeenAtEachCall << filesUnder(folder);
                    // The processed frame is overwritten with 0xEE across width × height × bytes
                    // per pixel, so a finished file can be told apart from its original.
                    std::memset(pixels, 0xEE,
                                std::size_t(width) * std::size_t(height) * std::size_t(bits / 8));
                }};
    }
};

FrameProcessing processingOff() {
    // Processing is reported off, and any call to the processor fails the test.
    return {[] { return false; }, [](std::uint8_t*, int, int, int) { QFAIL("processing while off"); }};
}

// Where two pictures of one size first differ ("" when they do not).
QString firstDifference(const QImage& one, const QImage& other) {
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y)) {
                // Reports the first differing pixel with both ARGB values in 8-digit hex. The
                // loops read other at one's coordinates, so both images must be the same size.
                return QStringLiteral("at %1, %2: %3 and %4")
                    .arg(x)
                    .arg(y)
                    .arg(one.pixel(x, y), 8, 16)
                    .arg(other.pixel(x, y), 8, 16);
            }
        }
    }
    return {};
}

}  // namespace

// Each test makes its own QTemporaryDir, so no files carry over between tests.
class SessionSavingTest : public QObject {
    Q_OBJECT

private slots:
    void sessionFolderWithItsDescription();
    void sessionFolderThatCannotBeMade();
    void sessionFolderNamedDotOrDotDot_data();
    void sessionFolderNamedDotOrDotDot();
    void saveAllWithoutProcessingWritesOnlyFinished();
    void saveAllWithProcessingWritesOriginalsFirst();
    void saveOneWithProcessing();
    void refinexSwitchedOnStretchesTheFinishedFrames();
    void secondFrameFileNameInBothFolders();
    void emptySlotsWriteNothing();
    void aSecondSaveReplacesTheFiles();
    void noSessionFolderWritesNothing();
    void namesThatWouldLeaveTheFolder_data();
    void namesThatWouldLeaveTheFolder();
    void saveIntoARemovedFolderFails();
    void saveOnAFullDiskLeavesNoFile();
    void saveWithoutPermission();
    void savedFrameInOtherReaders_data();
    void savedFrameInOtherReaders();
};

void SessionSavingTest::sessionFolderWithItsDescription() {
    QTemporaryDir root;
    SessionInformation information{QStringLiteral("Опыт"), QStringLiteral("один"), {}, {}, {},
                                   QStringLiteral("к")};
    QString chosen = root.filePath(QStringLiteral("Серия 1"));
    SessionFolderResult made = createSessionFolder(chosen, information);
    // The returned folder gets a trailing slash, so file names can be appended to it directly.
    QCOMPARE(made.folder, chosen + QLatin1Char('/'));
    QVERIFY2(made.descriptionWritten, qPrintable(made.error));
    // Only the description is written, named after the folder and placed inside it. The frame
    // folders are not made yet.
    QCOMPARE(filesUnder(root.path()), QStringList{QStringLiteral("Серия 1/Серия 1.txt")});
    QByteArray text = contents(chosen + QStringLiteral("/Серия 1.txt"));
    // Each line of the description ends with a space and CRLF, including the blank line after the
    // heading.
    QVERIFY(text.startsWith(QStringLiteral("Описание сессии: \r\n \r\nНазвание - Опыт \r\n").toUtf8()));
    QVERIFY(text.endsWith(QStringLiteral("Комментарии - к \r\n").toUtf8()));

    // Choosing the same folder again is fine and replaces the description.
    information.name = QStringLiteral("Опыт 2");
    // Choosing an existing folder is not an error; the description file is written over.
    QVERIFY(createSessionFolder(chosen, information).descriptionWritten);
    QVERIFY(contents(chosen + QStringLiteral("/Серия 1.txt")).contains(QStringLiteral("Опыт 2").toUtf8()));
}

void SessionSavingTest::sessionFolderThatCannotBeMade() {
    QTemporaryDir root;
    QString chosen = root.filePath(QStringLiteral("нет/Серия"));  // its parent does not exist
    // Missing parents are not created, so the folder cannot be made and nothing appears under
    // root.
    SessionFolderResult made = createSessionFolder(chosen, {});
    QCOMPARE(made.folder, chosen + QLatin1Char('/'));  // the session's folder all the same
    QVERIFY(!made.descriptionWritten);
    QVERIFY(!made.error.isEmpty());
    QVERIFY(filesUnder(root.path()).isEmpty());
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("нет"))));
}

void SessionSavingTest::sessionFolderNamedDotOrDotDot_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot dot with a slash") << "../";
}

void SessionSavingTest::sessionFolderNamedDotOrDotDot() {
    QFETCH(QString, name);
    QTemporaryDir root;
    QString inner = root.filePath(QStringLiteral("inner"));
    QVERIFY(QDir().mkdir(inner));
    // ".", ".." and "../" would name the parent or the folder itself rather than a new one, so
    // they are refused and no folder is returned.
    SessionFolderResult made = createSessionFolder(inner + QLatin1Char('/') + name, {});
    QVERIFY(made.folder.isEmpty());
    QVERIFY(!made.descriptionWritten);
    QVERIFY(!made.error.isEmpty());
    QVERIFY(filesUnder(root.path()).isEmpty());
}

void SessionSavingTest::saveAllWithoutProcessingWritesOnlyFinished() {
    QTemporaryDir root;
    // The folder ends in a slash because names are joined to it directly.
    Session session(root.path() + QStringLiteral("/"), 3);
    SaveResult saved = saveAllFrames(session.settings, session.frames, processingOff());
    QVERIFY(saved.ok());
    // Each name is the session name, the 1-based frame number, the comment, and the elapsed hours,
    // minutes and seconds, joined by underscores. With processing off only Готовые is written.
    QCOMPARE(filesUnder(root.path()),
             (QStringList{"Готовые/Опыт_1_к1_0_0_0.bmp", "Готовые/Опыт_2_к2_0_1_5.bmp",
                          "Готовые/Опыт_3_к3_0_2_10.bmp"}));
    for (int i = 0; i < 3; ++i) {
        // written lists the paths in frame order, and each holds the captured pixels unchanged.
        QCOMPARE(savedPixels(saved.written[i], 8), session.framePixels(i));
    }
}

void SessionSavingTest::saveAllWithProcessingWritesOriginalsFirst() {
    QTemporaryDir root;
    Session session(root.path() + QStringLiteral("/"), 3);
    RecordingProcessing recording{root.path(), {}};
    QByteArray firstFrame = session.framePixels(0);
    SaveResult saved = saveAllFrames(session.settings, session.frames, recording.processing());
    QVERIFY(saved.ok());
    const QStringList names = {"Опыт_1_к1_0_0_0.bmp", "Опыт_2_к2_0_1_5.bmp", "Опыт_3_к3_0_2_10.bmp"};
    QStringList expected;
    for (const QString& folder : {QStringLiteral("Исходные/"), QStringLiteral("Готовые/")}) {
        for (const QString& name : names) {
            expected << root.path() + QLatin1Char('/') + folder + name;
        }
    }
    // Every original is written before any finished frame.
    QCOMPARE(saved.written, expected);  // the whole series into "Исходные", then into "Готовые"
    // When the first frame was processed all three originals were on disk and no finished frame yet.
    QCOMPARE(recording.filesSeenAtEachCall.size(), 3);
    QCOMPARE(recording.filesSeenAtEachCall[0],
             (QStringList{"Исходные/" + names[0], "Исходные/" + names[1], "Исходные/" + names[2]}));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(savedPixels(expected[i], 8), session.framePixels(i));
        // The finished frames hold what the processor wrote: 32 × 6 pixels at one byte each is 192
        // bytes of 0xEE.
        QCOMPARE(savedPixels(expected[3 + i], 8), QByteArray(32 * 6, char(0xEE)));
    }
    // The session keeps its frames as captured.
    QCOMPARE(session.framePixels(0), firstFrame);
}

void SessionSavingTest::saveOneWithProcessing() {
    QTemporaryDir root;
    Session session(root.path() + QStringLiteral("/"), 5);
    RecordingProcessing recording{root.path(), {}};
    // The index passed is 4, so the file is numbered 5, and the frame's elapsed time 0:4:20 ends
    // the name.
    SaveResult saved = saveOneFrame(session.settings, session.frames[4], 4, recording.processing());
    QVERIFY(saved.ok());
    QCOMPARE(saved.written, (QStringList{root.path() + "/Исходные/Опыт_5_к5_0_4_20.bmp",
                                         root.path() + "/Готовые/Опыт_5_к5_0_4_20.bmp"}));
    // When the single frame was processed, only its original existed.
    QCOMPARE(recording.filesSeenAtEachCall, QList<QStringList>{{"Исходные/Опыт_5_к5_0_4_20.bmp"}});
}

void SessionSavingTest::refinexSwitchedOnStretchesTheFinishedFrames() {
    QTemporaryDir root;
    Session session(root.path() + QStringLiteral("/"), 1, 4, 1, 8);
    std::uint8_t* pixels = session.pictures[0]->pixels();
    const std::uint8_t samples[] = {50, 100, 150, 50};
    std::memcpy(pixels, samples, 4);
    // The save is called without a processing argument, so processing is chosen from this
    // environment variable.
    qputenv(REFINEX_PROCESSING_VARIABLE, "1");
    SaveResult saved = saveAllFrames(session.settings, session.frames);
    // The variable is cleared right after the save, before any check that could fail, so later
    // saves run with it unset.
    qunsetenv(REFINEX_PROCESSING_VARIABLE);
    QVERIFY(saved.ok());
    QCOMPARE(savedPixels(root.filePath("Исходные/Опыт_1_к1_0_0_0.bmp"), 8),
             QByteArray("\x32\x64\x96\x32", 4));
    // The samples span 50 to 150 and are stretched to 0 to 255: 50 becomes 0, 150 becomes 255, and
    // the midpoint 100 becomes 128. The originals keep their bytes.
    QCOMPARE(savedPixels(root.filePath("Готовые/Опыт_1_к1_0_0_0.bmp"), 8), QByteArray("\x00\x80\xFF\x00", 4));

    // Off again: only "Готовые", unprocessed.
    QTemporaryDir second;
    // A second temporary directory keeps the first save's files out of this listing.
    session.settings.folder = second.path() + QStringLiteral("/");
    QVERIFY(saveAllFrames(session.settings, session.frames).ok());
    QCOMPARE(filesUnder(second.path()), QStringList{"Готовые/Опыт_1_к1_0_0_0.bmp"});
    QCOMPARE(savedPixels(second.filePath("Готовые/Опыт_1_к1_0_0_0.bmp"), 8),
             QByteArray("\x32\x64\x96\x32", 4));
}

void SessionSavingTest::secondFrameFileNameInBothFolders() {
    QTemporaryDir root;
    Session session(root.path() + QStringLiteral("/"), 2);
    session.frames[1].comment = QStringLiteral("пятно");
    RecordingProcessing recording{root.path(), {}};
    QVERIFY(saveAllFrames(session.settings, session.frames, recording.processing()).ok());
    QStringList files = filesUnder(root.path());
    QVERIFY(files.contains("Исходные/Опыт_2_пятно_0_1_5.bmp"));
    QVERIFY(files.contains("Готовые/Опыт_2_пятно_0_1_5.bmp"));
}

void SessionSavingTest::emptySlotsWriteNothing() {
    QTemporaryDir root;
    Session session(root.path() + QStringLiteral("/"), 3);
    // An empty slot writes nothing, and the files after it keep their own numbers: the third frame
    // is still _3_.
    session.frames[1].pixels = nullptr;
    SaveResult saved = saveAllFrames(session.settings, session.frames, processingOff());
    QVERIFY(saved.ok());
    QCOMPARE(filesUnder(root.path()),
             (QStringList{"Готовые/Опыт_1_к1_0_0_0.bmp", "Готовые/Опыт_3_к3_0_2_10.bmp"}));
}

void SessionSavingTest::aSecondSaveReplacesTheFiles() {
    QTemporaryDir root;
    Session session(root.path() + QStringLiteral("/"), 1);
    QVERIFY(saveAllFrames(session.settings, session.frames, processingOff()).ok());
    std::memset(session.pictures[0]->pixels(), 0x77, session.pictures[0]->pixelBytes());
    QVERIFY(saveAllFrames(session.settings, session.frames, processingOff()).ok());
    QCOMPARE(filesUnder(root.path()), QStringList{"Готовые/Опыт_1_к1_0_0_0.bmp"});
    // The same name is written over rather than duplicated: one file remains, holding 32 × 6 bytes
    // of 0x77.
    QCOMPARE(savedPixels(root.filePath("Готовые/Опыт_1_к1_0_0_0.bmp"), 8), QByteArray(32 * 6, 0x77));
}

void SessionSavingTest::noSessionFolderWritesNothing() {
    QTemporaryDir root;
    // The working directory becomes root, so a file written to a relative path would show up in
    // the final listing.
    QVERIFY(QDir::setCurrent(root.path()));
    Session session(QString(), 2);
    // With no session folder nothing is written and the result is flagged, which also makes ok()
    // false.
    SaveResult saved = saveAllFrames(session.settings, session.frames, processingOff());
    QVERIFY(saved.noSessionFolder);
    QVERIFY(!saved.ok());
    QVERIFY(saved.written.isEmpty());
    QVERIFY(saveOneFrame(session.settings, session.frames[0], 0, processingOff()).noSessionFolder);
    QVERIFY(filesUnder(root.path()).isEmpty());
}

void SessionSavingTest::namesThatWouldLeaveTheFolder_data() {
    QTest::addColumn<QString>("sessionName");
    QTest::addColumn<QString>("comment");
    QTest::newRow("comment with a slash") << "Опыт"
                                          << "a/b";
    // After the slash, the comment climbs three levels from the session folder, which would reach
    // root itself.
    QTest::newRow("comment climbing out") << "Опыт"
                                          << "/../../../outside";
    QTest::newRow("session name climbing out") << "../../outside"
                                               << "к";
    // A NUL cannot appear in a file name, and this row expects the frame to be skipped like the
    // others.
    QTest::newRow("NUL in the comment") << "Опыт" << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
}

void SessionSavingTest::namesThatWouldLeaveTheFolder() {
    QFETCH(QString, sessionName);
    QFETCH(QString, comment);
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("a/b/session/"));
    QVERIFY(QDir().mkpath(folder));
    Session session(folder, 2);
    session.settings.sessionName = sessionName;
    session.frames[1].comment = comment;
    RecordingProcessing recording{root.path(), {}};
    SaveResult saved = saveAllFrames(session.settings, session.frames, recording.processing());
    // The session name is part of every file name, so a slash in it skips both frames in both
    // folders: 2 × 2 = 4.
    if (sessionName.contains(QLatin1Char('/'))) {
        QVERIFY(saved.written.isEmpty());
        QCOMPARE(saved.skipped.size(), 4);
        QVERIFY(filesUnder(root.path()).isEmpty());
    } else {
        // The second frame is skipped in both folders; the first is written.
        QCOMPARE(saved.skipped.size(), 2);
        QCOMPARE(filesUnder(root.path()), (QStringList{"a/b/session/Готовые/Опыт_1_к1_0_0_0.bmp",
                                                       "a/b/session/Исходные/Опыт_1_к1_0_0_0.bmp"}));
    }
    // This is where "../../outside" from a/b/session would lead if the name were used as given.
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("outside_2_к_0_1_5.bmp"))));
}

void SessionSavingTest::saveIntoARemovedFolderFails() {
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("session"));
    SessionFolderResult made = createSessionFolder(folder, {});
    QVERIFY(made.descriptionWritten);
    QVERIFY(QDir(folder).removeRecursively());
    Session session(made.folder, 2);
    // The bands are switched on here too, and the save still fails when the folder is missing.
    session.settings.bands = {true, true, QStringLiteral("1"), QStringLiteral("мм")};
    SaveResult saved =
        saveAllFrames(session.settings, session.frames, RecordingProcessing{root.path(), {}}.processing());
    QVERIFY(!saved.ok());
    QVERIFY(saved.written.isEmpty());
    // Processing is on, so two frames in two folders make four skipped files.
    QCOMPARE(saved.skipped.size(), 4);
    QVERIFY(filesUnder(root.path()).isEmpty());
    QVERIFY(!QFileInfo::exists(folder));  // not made again
    QVERIFY(!saveOneFrame(session.settings, session.frames[0], 0, processingOff()).ok());
    QVERIFY(filesUnder(root.path()).isEmpty());
}

void SessionSavingTest::saveOnAFullDiskLeavesNoFile() {
    QTemporaryDir root;
    // 640 × 480 × 3 bytes is 921,600 bytes, about 900 KiB per frame.
    Session session(root.path() + QStringLiteral("/"), 2, 640, 480, 24);
    QVERIFY(saveOneFrame(session.settings, session.frames[0], 0, processingOff()).ok());
    QByteArray before = contents(root.filePath("Готовые/Опыт_1_к1_0_0_0.bmp"));
    // The frame changes in memory, so a file rewritten by the failed save would differ from
    // before.
    std::memset(session.pictures[0]->pixels(), 0x33, session.pictures[0]->pixelBytes());
    SaveResult saved;
    {
        // The limit applies only inside this block and is lifted before the later save.
        orvista_test::FileSizeLimit limit(100'000);  // much less than a frame of 900 KiB
        saved = saveAllFrames(session.settings, session.frames, processingOff());
    }
    QVERIFY(saved.written.isEmpty());
    QCOMPARE(saved.skipped.size(), 2);
    // No half-written files and no temporary files; the earlier file stays whole.
    QCOMPARE(filesUnder(root.path()), QStringList{"Готовые/Опыт_1_к1_0_0_0.bmp"});
    // The failed save leaves the earlier file whole and byte for byte as it was.
    QCOMPARE(contents(root.filePath("Готовые/Опыт_1_к1_0_0_0.bmp")), before);
    // The frames in memory are untouched and a later save writes them.
    QVERIFY(saveAllFrames(session.settings, session.frames, processingOff()).ok());
    // With bands off, 24-bit pixels start at offset 54. Rows of 640 × 3 = 1920 bytes are a
    // multiple of 4, so there is no row padding.
    QCOMPARE(savedPixels(root.filePath("Готовые/Опыт_1_к1_0_0_0.bmp"), 24), session.framePixels(0));
}

void SessionSavingTest::saveWithoutPermission() {
    // The superuser can write regardless of permissions, so the failure this test expects would
    // not occur.
    if (::geteuid() == 0) {
        QSKIP("permissions do not bind the superuser");
    }
    QTemporaryDir root;
    QVERIFY(QDir().mkdir(root.filePath(QStringLiteral("Готовые"))));
    // Read and execute only: the folder can be listed but no file can be created in it.
    QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("Готовые")),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    Session session(root.path() + QStringLiteral("/"), 1);
    SaveResult saved = saveAllFrames(session.settings, session.frames, processingOff());
    // Write permission is restored before any check, so a failing check does not leave a folder
    // that QTemporaryDir cannot remove.
    QFile::setPermissions(root.filePath(QStringLiteral("Готовые")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(saved.written.isEmpty());
    // One frame was skipped because the folder refused it.
    QCOMPARE(saved.skipped.size(), 1);
    QVERIFY(filesUnder(root.path()).isEmpty());
}

void SessionSavingTest::savedFrameInOtherReaders_data() {
    QTest::addColumn<int>("bits");
    QTest::newRow("grey") << 8;
    QTest::newRow("colour") << 24;
}

void SessionSavingTest::savedFrameInOtherReaders() {
    QFETCH(int, bits);
    QTemporaryDir root;
    Session session(root.path() + QStringLiteral("/"), 1, 640, 480, bits);
    // Both bands are on, which adds 48 ruler rows and 80 information rows below the frame.
    session.settings.bands = {true, true, QStringLiteral("2"), QStringLiteral("мкм")};
    SaveResult saved = saveAllFrames(session.settings, session.frames, processingOff());
    QVERIFY(saved.ok());
    QString bmp = saved.written.first();
    QByteArray file = contents(bmp);
    // The pixel data starts after 1078 header bytes at 8 bits and 54 at 24 bits. Rows of 640 or
    // 1920 bytes need no padding.
    std::uint32_t headers = bits == 8 ? 1078 : 54;
    std::uint32_t rowBytes = 640u * std::uint32_t(bits / 8);
    QCOMPARE(le32(file, 10), headers);                  // bfOffBits
    // At 8 bits the file size is 1078 + 608 × 640 = 390,198 bytes; at 24 bits it is 54 + 608 ×
    // 1920.
    QCOMPARE(le32(file, 2), headers + 608 * rowBytes);  // bfSize
    QCOMPARE(le32(file, 22), 608u);                     // biHeight: 480 + 48 + 80
    QCOMPARE(std::uint32_t(file.size()), headers + 608 * rowBytes);

    QImage byQt = QImageReader(bmp).read();
    QCOMPARE(byQt.size(), QSize(640, 608));
    QString png = root.filePath(QStringLiteral("frame.png"));
    QProcess magick;
    // IMAGEMAGICK_CONVERT is a macro holding the convert command, which turns the BMP into a PNG
    // so that a second reader decodes the file.
    magick.start(QStringLiteral(IMAGEMAGICK_CONVERT), {bmp, png});
    QVERIFY2(magick.waitForFinished(60000), "ImageMagick's convert did not finish");
    QCOMPARE(magick.exitCode(), 0);
    QImage byMagick(png);
    QCOMPARE(byMagick.size(), QSize(640, 608));
    // Both readers must agree on every pixel of the 640 × 608 image.
    QString difference = firstDifference(byMagick, byQt);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // From the top: the frame, the ruler band (black border, axis at 26 from its top), the information band.
    QCOMPARE(byQt.pixel(3, 0), orvista_test::pixelShown(*session.pictures[0], 3, 0));
    QCOMPARE(byQt.pixel(600, 479), orvista_test::pixelShown(*session.pictures[0], 600, 479));
    for (int x : {0, 100, 639}) {
        // Rows 480, 527, 528 and 607 are the outer edges of the two bands, each drawn black across
        // the full width.
        QCOMPARE(byQt.pixel(x, 480), qRgb(0, 0, 0));
        QCOMPARE(byQt.pixel(x, 527), qRgb(0, 0, 0));
        QCOMPARE(byQt.pixel(x, 528), qRgb(0, 0, 0));
        QCOMPARE(byQt.pixel(x, 607), qRgb(0, 0, 0));
    }
    // On the axis row (480 + 26), the pixel at x 300 is black and the one at x 100 is white.
    QCOMPARE(byQt.pixel(300, 480 + 26), qRgb(0, 0, 0));
    QCOMPARE(byQt.pixel(100, 480 + 26), qRgb(255, 255, 255));
    // Inside the information band the background is white.
    QCOMPARE(byQt.pixel(5, 560), qRgb(255, 255, 255));
    // Setting the variable to a path keeps a copy of the ImageMagick PNG there for inspection.
    if (qEnvironmentVariableIsSet("SESSION_SAVING_KEEP_PNG")) {
        QFile::copy(png, qEnvironmentVariable("SESSION_SAVING_KEEP_PNG"));
    }
}

// QTEST_MAIN is used because this file reads images with QImage and QImageReader.
QTEST_MAIN(SessionSavingTest)
#include "session_saving_test.moc"
