// Serivox's logic without Qt widgets or Optiport: the serial text and model code of an identification
// block, the model table and its lookup, and the check of the first camera.
#include <QtTest>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "camera_check.h"
#include "camsim/model.h"
#include "fake_cameras.h"
#include "identification.h"
#include "model_table.h"

using serivoxtest::cameraWith;
using serivoxtest::FakeCameraList;
using serivoxtest::FakeCameras;
using serivoxtest::unreadableCamera;

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Looks the code up in the shipped table. An empty QString stands for no entry, which is what the
// lookup rows expect for unknown codes.
QString modelNameFor(const std::string& modelCode) {
    const serivox::ModelEntry* entry = serivox::findModel(serivox::kModelTable, modelCode);
    return entry == nullptr ? QString() : QString::fromUtf8(entry->name);
}

// Upper-case hex letters are not accepted, so codes are tested after lowerCase.
bool isLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Each char is passed through unsigned char before std::tolower, because a negative char value
// would fall outside its defined input.
std::string lowerCase(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return value;
}

// Status texts of serivox. A checked camera shows kChecked followed by the model's name.
const QString kChecked = QString::fromUtf8(serivox::kStatusCheckedPrefix);
const QString kNoDevices = QString::fromUtf8(serivox::kStatusNoDevices);
const QString kModelUnknown = QString::fromUtf8(serivox::kStatusModelUnknown);

}  // namespace

class SerivoxLogic : public QObject {
    Q_OBJECT

private slots:
    void identificationText_data();
    void identificationText();
    void lookup_data();
    void lookup();
    void codeOnlyInUpperCaseIsNeverFound();
    void tableHoldsFiftyDistinctModelsWithOneUpperCaseTwin();
    void tableNamesEverySimulatedCamera();
    void check_data();
    void check();
};

// The serial text is the two model-code bytes as four lower-case hex digits, then a dot, then the
// serial in decimal padded to eight digits. 16777215 is the largest value that three bytes can
// hold.
void SerivoxLogic::identificationText_data() {
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<uint>("serial");
    QTest::addColumn<QString>("serialText");

    QTest::newRow("code bytes 00 0a") << 0x000a << "000a" << 1021u << "000a.00001021";
    QTest::newRow("serial bytes 00 30 39") << 0x0013 << "0013" << 12345u << "0013.00012345";
    QTest::newRow("serial 0: nine zeros") << 0x0000 << "0000" << 0u << "0000.000000000";
    QTest::newRow("serial 1") << 0x0102 << "0102" << 1u << "0102.00000001";
    QTest::newRow("serial 9999999") << 0x0102 << "0102" << 9999999u << "0102.09999999";
    QTest::newRow("serial 10000000") << 0x0102 << "0102" << 10000000u << "0102.10000000";
    QTest::newRow("serial 16777215") << 0xffff << "ffff" << 16777215u << "ffff.16777215";
    QTest::newRow("bytes 15 and 16") << 0x0f10 << "0f10" << 88u << "0f10.00000088";
    QTest::newRow("letters in lower case") << 0xabcd << "abcd" << 507u << "abcd.00000507";
}

void SerivoxLogic::identificationText() {
    QFETCH(int, modelCode);
    QFETCH(QString, code);
    QFETCH(uint, serial);
    QFETCH(QString, serialText);

    // The fake camera's identification block is built from the code and serial, then read back the
    // way serivox reads a real one.
    serivox::Identification identification = serivox::readIdentification(
        *cameraWith("camera", static_cast<std::uint16_t>(modelCode), serial).identification);
    QCOMPARE(text(identification.serialText), serialText);
    QCOMPARE(text(identification.modelCode), code);
}

void SerivoxLogic::lookup_data() {
    QTest::addColumn<QString>("modelCode");
    QTest::addColumn<QString>("modelName");  // empty: no model

    QTest::newRow("000a") << "000a" << QStringLiteral("USB Colour LC130");
    // Lookup compares codes exactly, so the lower-case 001b finds its own entry even though its
    // upper-case twin comes first.
    QTest::newRow("lower-case twin of the upper-case code, listed after it")
        << "001b" << QStringLiteral("USB Mono LM200 HS");
    // An upper-case code does not match the lower-case entry.
    QTest::newRow("upper-case form of a lower-case code") << "000A" << QString();
    QTest::newRow("unknown code") << "7fff" << QString();
    // A failed read leaves the code empty, and an empty code matches no entry.
    QTest::newRow("empty code of a failed read") << QString() << QString();
}

void SerivoxLogic::lookup() {
    QFETCH(QString, modelCode);
    QFETCH(QString, modelName);

    QCOMPARE(modelNameFor(modelCode.toStdString()), modelName);
}

// readIdentification produces only lower-case hex, so an entry written in upper case is never
// reached. This two-entry table shows that apart from the shipped one.
void SerivoxLogic::codeOnlyInUpperCaseIsNeverFound() {
    const serivox::ModelEntry table[] = {{"Upper-case only", "00AB"}, {"Lower case", "00cd"}};
    auto codeOf = [](std::uint16_t modelCode) {
        return serivox::readIdentification(*cameraWith("camera", modelCode, 1).identification).modelCode;
    };

    QCOMPARE(serivox::findModel(table, codeOf(0x00ab)), nullptr);
    QCOMPARE(serivox::findModel(table, codeOf(0x00cd)), &table[1]);
}

void SerivoxLogic::tableHoldsFiftyDistinctModelsWithOneUpperCaseTwin() {
    std::set<std::string> codes;
    std::set<std::string> names;
    std::vector<std::string> upperCaseCodes;
    // Each entry must bring a new code and a new name, and its code must be four characters that
    // are hex once lower-cased. Codes containing an upper-case letter are collected.
    for (const serivox::ModelEntry& entry : serivox::kModelTable) {
        std::string code = entry.code;
        QVERIFY2(codes.insert(code).second, entry.code);
        QVERIFY2(names.insert(entry.name).second, entry.name);
        QCOMPARE(code.size(), std::size_t{4});
        std::string lower = lowerCase(code);
        QVERIFY2(std::all_of(lower.begin(), lower.end(), isLowerHexDigit), entry.code);
        if (lower != code) {
            upperCaseCodes.push_back(code);
        }
    }
    // The count is checked after the loop, so a duplicate is reported by its own code first.
    QCOMPARE(serivox::kModelTable.size(), std::size_t{50});
    QCOMPARE(upperCaseCodes.size(), std::size_t{1});
    // front() is reached only when exactly one upper-case code was found, because QCOMPARE leaves
    // the slot on failure. Its lower-case form must also be in the table.
    QVERIFY(codes.count(lowerCase(upperCaseCodes.front())) == 1);
}

// Every camera model of the simulator's catalogue, checked, is named by its own model name.
void SerivoxLogic::tableNamesEverySimulatedCamera() {
    int models = 0;
    // Reads every file in the catalogue directory. A file that fails to load fails the slot with
    // the loader's error.
    for (const auto& file : std::filesystem::directory_iterator(CAMSIM_MODEL_DIR)) {
        camsim::ModelResult loaded = camsim::loadModelFile(file.path().string());
        QVERIFY2(loaded.model.has_value(), loaded.error.c_str());
        FakeCameras cameras({cameraWith("USB camera-0", loaded.model->modelCode, loaded.model->serial)});
        // Checks with no previous serial, and the status must name the model loaded from the file.
        serivox::CheckTexts texts = serivox::checkFirstCamera(cameras, serivox::kModelTable, {});
        QCOMPARE(text(texts.status), kChecked + text(loaded.model->name));
        ++models;
    }
    // Requiring at least four models means an empty catalogue cannot pass.
    QVERIFY(models >= 4);
}

// previousSerial is what the serial field held before the check. No camera, or an unreadable one,
// keeps it, while an unknown model code still replaces it with the code read.
void SerivoxLogic::check_data() {
    QTest::addColumn<FakeCameraList>("attached");
    QTest::addColumn<QString>("previousSerial");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("read");  // cameras whose identification was read

    const QString earlier = "0102.00000088";
    QTest::newRow("known model") << FakeCameraList{cameraWith("USB Colour LC130-0", 0x000a, 1021)}
                                 << QString() << "000a.00001021" << kChecked + "USB Colour LC130"
                                 << QStringList{"USB Colour LC130-0"};
    QTest::newRow("no camera") << FakeCameraList{} << earlier << earlier << kNoDevices << QStringList{};
    QTest::newRow("failed read keeps the serial")
        << FakeCameraList{unreadableCamera("USB Colour LC130-0")} << earlier << earlier << kModelUnknown
        << QStringList{"USB Colour LC130-0"};
    QTest::newRow("unknown model code") << FakeCameraList{cameraWith("USB X-0", 0x7fff, 42)} << earlier
                                        << "7fff.00000042" << kModelUnknown << QStringList{"USB X-0"};
    // Only the first camera's identification is read, whatever cameras follow it.
    QTest::newRow("several cameras: the first only")
        << FakeCameraList{cameraWith("USB Mono LM030-0", 0x0013, 507),
                          cameraWith("USB Colour LC130-1", 0x000a, 1021)}
        << QString() << "0013.00000507" << kChecked + "USB Mono LM030" << QStringList{"USB Mono LM030-0"};
    // An unreadable first camera ends the check, and the second, readable one is not tried.
    QTest::newRow("first camera unreadable: the second is not tried")
        << FakeCameraList{unreadableCamera("USB Mono LM030-0"),
                          cameraWith("USB Colour LC130-1", 0x000a, 1021)}
        << earlier << earlier << kModelUnknown << QStringList{"USB Mono LM030-0"};
}

// The camera list must be fetched exactly once per check. The read list shows, in order, which
// cameras had their identification read.
void SerivoxLogic::check() {
    QFETCH(FakeCameraList, attached);
    QFETCH(QString, previousSerial);
    QFETCH(QString, serial);
    QFETCH(QString, status);
    QFETCH(QStringList, read);

    FakeCameras cameras(attached);
    serivox::CheckTexts texts =
        serivox::checkFirstCamera(cameras, serivox::kModelTable, previousSerial.toStdString());
    QCOMPARE(text(texts.serial), serial);
    QCOMPARE(text(texts.status), status);
    QCOMPARE(cameras.listings, 1);
    QStringList actuallyRead;
    for (const std::string& name : cameras.identificationsRead) {
        actuallyRead << text(name);
    }
    QCOMPARE(actuallyRead, read);
}

QTEST_APPLESS_MAIN(SerivoxLogic)
#include "check_test.moc"
