#include "i18n/translator.h"

// Alone in this file so that a program defining them with its settings keeps its own.
unsigned g_nLangID = 0;
QString g_strProgramFolder = QStringLiteral(".");
