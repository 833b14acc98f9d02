/*
 * Keeps one Qt application alive for the whole i18n suite and gives each TranslatorTest its own
 * program folder in a temporary directory. SetUp points g_strProgramFolder at that folder and
 * clears the saved language id and options tab, so the language files a test writes there are the
 * ones the translator reads. TearDown deletes the process-wide translator, so the next call to
 * Translator() builds a new one.
 */
#include "tests/i18n/i18n_fixture.h"

#include "app/options_sheet.h"

#include <QApplication>
#include <QFile>

int g_nOptionsTab = 0;

namespace {

// One Qt application for every test of the suite, on the offscreen platform.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps using argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "i18n_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

void TranslatorTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    g_strProgramFolder = dir.path();
    g_nLangID = 0;
    g_nOptionsTab = 0;
}

void TranslatorTest::TearDown() {
    delete g_pTranslator;
    g_pTranslator = nullptr;
    g_strProgramFolder = QStringLiteral(".");
}

void TranslatorTest::WriteLanguageFile(const char* name, const std::string& text) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), qint64(text.size()));
}

void TranslatorTest::CopyShippedLanguageFiles() {
    for (const char* name : {"lang_ru.txt", "lang_de.txt"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QV_RES_DIR "/") + QLatin1String(name),
                                dir.filePath(QLatin1String(name))))
            << name;
}

CTranslatorImpl& TranslatorTest::Translator() {
    if (!g_pTranslator)
        GetTranslator();
    return *static_cast<CTranslatorImpl*>(g_pTranslator);
}
