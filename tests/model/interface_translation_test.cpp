/*
 * Checks the switch between Chinese source texts and their English translations, and the
 * translation catalogues themselves. The fixture's tests change the language for the whole
 * process, which is why it is put back after each one. The catalogue test reads the .ts files as
 * XML and needs no language set.
 */
#include "base/interface_translation.h"
#include "base/texts.h"
#include "support/cjk_text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstdlib>
#include <set>

namespace tessvane {
namespace {

// Restores Chinese, the language every other test expects.
class InterfaceTranslation : public ::testing::Test {
protected:
    void TearDown() override { use_interface_language(Language::Chinese); }
};

// Works without a QCoreApplication. The chosen language is also written to TESSVANE_LANG, where a
// child process finds it, so the variable has to change with every switch, back to Chinese too.
TEST_F(InterfaceTranslation, EngineTextsSwitchLanguageAndTheChildrenInheritIt) {
    const char* source = "保存目录可用空间不足。";
    use_interface_language(Language::English);
    EXPECT_EQ(interface_language(), Language::English);
    EXPECT_EQ(text(Texts::tr(source)), "Not enough free space in the destination folder.");
    EXPECT_STREQ(std::getenv("TESSVANE_LANG"), "en");

    use_interface_language(Language::Chinese);
    EXPECT_EQ(text(Texts::tr(source)), source);
    EXPECT_STREQ(std::getenv("TESSVANE_LANG"), "zh");
    // a text without a translation stays as written
    use_interface_language(Language::English);
    EXPECT_EQ(text(Texts::tr("没有这条译文")), "没有这条译文");
}

TEST_F(InterfaceTranslation, TheWindowsTrFollowsOnceAnApplicationExists) {
    // QCoreApplication keeps references to argc and argv, so both must outlive it, and the name is
    // a writable array because argv holds non-const pointers.
    int argc = 1;
    char name[] = "interface_translation_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    use_interface_language(Language::English);
    EXPECT_EQ(QCoreApplication::translate(Texts::context, "保存目录可用空间不足。"),
              QStringLiteral("Not enough free space in the destination folder."));
    use_interface_language(Language::Chinese);
    EXPECT_EQ(QCoreApplication::translate(Texts::context, "保存目录可用空间不足。"),
              QStringLiteral("保存目录可用空间不足。"));
}

TEST_F(InterfaceTranslation, ArgumentsAreReplacedInOnePass) {
    // The first argument is itself "%2". Replacing one placeholder after another would turn the
    // text into "7 / 7"; a single pass leaves the inserted "%2" alone.
    EXPECT_EQ(text(QStringLiteral("%1 / %2"), "%2", 7), "%2 / 7");
    EXPECT_EQ(text(QStringLiteral("第 %1 页"), std::string("三")), "第 三 页");
    EXPECT_EQ(text(QStringLiteral("%2 then %1"), "a", "b"), "b then a");
}

// %1 … %99 and %n, as a sorted multiset.
std::multiset<QString> placeholders(const QString& text) {
    // captured(0) is the whole match with its percent sign. Being a multiset, the result also
    // differs when a translation repeats a placeholder a different number of times, while their
    // order is free.
    static const QRegularExpression pattern(QStringLiteral("%(\\d{1,2}|n)"));
    std::multiset<QString> found;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        found.insert(matches.next().captured(0));
    }
    return found;
}

TEST(TranslationCatalogue, EveryTranslationIsFinishedAndKeepsItsPlaceholders) {
    const QDir folder(QStringLiteral(TESSVANE_TRANSLATIONS_DIR));
    const QStringList catalogues = folder.entryList({QStringLiteral("*.ts")}, QDir::Files);
    ASSERT_FALSE(catalogues.isEmpty());
    // Counted over all catalogues, so that files without a single translation cannot pass by
    // checking nothing.
    int messages = 0;
    for (const QString& name : catalogues) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QXmlStreamReader xml(&file);
        QString source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("source")) {
                // Kept until the translation element that follows it in the same message.
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // Attributes are read first, because readElementText moves the reader on to the
                // end of the element.
                const bool unfinished =
                    xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                const QString translation = xml.readElementText();
                ++messages;
                EXPECT_FALSE(unfinished || translation.isEmpty())
                    << "no translation: " << source.toStdString();
                EXPECT_EQ(placeholders(translation), placeholders(source))
                    << source.toStdString() << " -> " << translation.toStdString();
                EXPECT_FALSE(test::contains_cjk(translation))
                    << "Chinese left in: " << translation.toStdString();
            }
        }
        // A malformed file also ends the loop above, so without this check the messages after the
        // break would go unnoticed. readElementText reports child elements as an error too.
        EXPECT_FALSE(xml.hasError())
            << name.toStdString() << ": " << xml.errorString().toStdString();
    }
    EXPECT_GT(messages, 0);
}

} // namespace
} // namespace tessvane
