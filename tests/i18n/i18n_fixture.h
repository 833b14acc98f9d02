#ifndef QV_TESTS_I18N_I18N_FIXTURE_H
#define QV_TESTS_I18N_I18N_FIXTURE_H

#include "i18n/translator_impl.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A program folder of its own with the language files a test writes into it,
// a saved language id, and the process-wide translator made afresh.
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteLanguageFile(const char* name, const std::string& text);
    void CopyShippedLanguageFiles();
    // Creates the translator as the program does on first use.
    CTranslatorImpl& Translator();

    QTemporaryDir dir;
};

#endif
