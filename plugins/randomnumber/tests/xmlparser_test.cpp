// The settings file: reading, changing and writing sections and parameters; damaged files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "slottest.h"
#include "xmlparser.h"

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
// own and cannot see another test's file.
class XmlParserTest : public ::testing::Test {
protected:
  QString path() const { return dir.path() + "/slotdigits.xml"; }
  QTemporaryDir dir;
};

TEST_F(XmlParserTest, MissingFileReadsNullAndIsCreatedOnUpdate) {
  CXMLParser parser(path());
  EXPECT_TRUE(parser.get("settings", "digit").isNull());
  parser.set("settings", "digit", "5");
  parser.update();
  // The whole text is compared, which pins the layout too: a new root called xml, no indentation
  // and a final newline.
  EXPECT_EQ(readFile(path()), "<xml>\n<settings>\n<digit>5</digit>\n</settings>\n</xml>\n");
  // A second parser has to read the disk, so the value cannot come from the first one's memory.
  EXPECT_EQ(CXMLParser(path()).get("settings", "digit"), "5");
}

TEST_F(XmlParserTest, ReadsWhateverTheRootAndFindsLaterSections) {
  struct Case {
    const char* content;
    const char* expected;  // null: not found
  };
  const Case cases[] = {
      {"<xml><settings><digit>4</digit></settings></xml>", "4"},
      {"<config><settings><digit>6</digit></settings></config>", "6"},        // root of another name
      {"<xml><settings/><settings><digit>2</digit></settings></xml>", "2"},   // second section holds it
      {"<xml><Settings><digit>2</digit></Settings></xml>", nullptr},          // names match exactly
      {"<xml><settings><digit><b>1</b>7</digit></settings></xml>", "17"},     // all text below it
      {"<?xml version=\"1.0\"?><xml><settings><digit>5</digit></settings></xml>", "5"},  // declaration first
      {"<!-- note --><xml><settings><digit>5</digit></settings></xml>", "5"},            // comment first
      {"<?editor keep?>\n<xml><settings><digit>5</digit></settings></xml><!-- end -->", "5"},
  };
  for (const Case& c : cases) {
    writeFile(path(), c.content);
    // The parser is made after the file is written and lives for one lookup, so no case sees the
    // content of the case before.
    const QString value = CXMLParser(path()).get("settings", "digit");
    if (c.expected) {
      EXPECT_EQ(value, c.expected) << c.content;
    } else {
      EXPECT_TRUE(value.isNull()) << c.content;
    }
  }
}

TEST_F(XmlParserTest, SetChangesTheFirstSectionOnlyAndKeepsOneElement) {
  // Only the second section holds digit, so changing the existing one would give 5 there; the
  // expected text has a new element in the first section and 2 left in the second.
  writeFile(path(), "<xml><settings><other>x</other></settings><settings><digit>2</digit></settings></xml>");
  CXMLParser parser(path());
  parser.set("settings", "digit", "5");
  parser.set("settings", "digit", "5");  // the same value twice: still one element
  parser.update();
  EXPECT_EQ(readFile(path()),
            "<xml>\n<settings>\n<other>x</other>\n<digit>5</digit>\n</settings>\n<settings>\n<digit>2</digit>\n"
            "</settings>\n</xml>\n");
}

// What an editor may put around the root is written back as it was, and only the value changes.
TEST_F(XmlParserTest, WritingKeepsEveryOtherNode) {
  // The written text matches the original node for node, not byte for byte: the declaration
  // returns with single quotes and elements move to lines of their own, while comment, instruction
  // and attribute survive.
  struct Case {
    const char* content;
    const char* written;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><settings><digit>5</digit></settings></xml>",
       "<?xml version='1.0' encoding='UTF-8'?>\n<xml>\n<settings>\n<digit>2</digit>\n</settings>\n</xml>\n"},
      {"<!-- mine --><xml><settings><digit>5</digit></settings><other a=\"1\">text</other></xml>",
       "<!-- mine -->\n<xml>\n<settings>\n<digit>2</digit>\n</settings>\n<other a=\"1\">text</other>\n</xml>\n"},
      {"<?editor keep?><cfg><settings><digit>5</digit></settings></cfg><!-- end -->",
       "<?editor keep?>\n<cfg>\n<settings>\n<digit>2</digit>\n</settings>\n</cfg>\n<!-- end -->\n"},
  };
  for (const Case& c : cases) {
    writeFile(path(), c.content);
    CXMLParser parser(path());
    parser.set("settings", "digit", "2");
    EXPECT_TRUE(parser.update());
    EXPECT_EQ(readFile(path()), c.written) << c.content;
    EXPECT_EQ(CXMLParser(path()).get("settings", "digit"), "2") << c.content;
  }
}

TEST_F(XmlParserTest, DamagedOrHostileFilesNeverCrashAndAreRewrittenClean) {
  // The second case passes its length because it begins with a zero byte, where a plain C string
  // would end. In the entity case a holds 10 characters and each further name repeats the one
  // before ten times, so f stands for 1,000,000 and x for 10,000,000. The nested case opens 20,000
  // elements, enough to strain a recursive reader.
  const QByteArray cases[] = {
      QByteArray(),
      QByteArray("\x00\xff\xfe garbage \x01", 14),
      "<xml><settings><digit>6",                    // cut off
      "<xml><settings><digit>6</digit></xml>",      // tags crossed
      "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
      "<x>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</x>",      // entities that multiply
      QByteArray("<a>").repeated(20000) + QByteArray("</a>").repeated(20000),  // deep nesting
  };
  for (const QByteArray& content : cases) {
    writeFile(path(), content);
    CXMLParser parser(path());
    parser.get("settings", "digit");  // what was read before the damage may be found
    parser.set("settings", "digit", "4");
    parser.update();
    EXPECT_EQ(readFile(path()), "<xml>\n<settings>\n<digit>4</digit>\n</settings>\n</xml>\n")
        << content.left(40).toStdString();
  }
}

TEST_F(XmlParserTest, UnwritableOrUnnamedFilesWriteNothing) {
  // Braces are needed: with parentheses around QString() the line would declare a function.
  CXMLParser unnamed{QString()};
  unnamed.set("settings", "digit", "3");
  EXPECT_FALSE(unnamed.update());  // no file to write
  EXPECT_TRUE(unnamed.get("settings", "digit").isNull());  // no root to hold it

  CXMLParser missingFolder(dir.path() + "/none/slotdigits.xml");
  missingFolder.set("settings", "digit", "3");
  EXPECT_FALSE(missingFolder.update());
  EXPECT_FALSE(QFile::exists(dir.path() + "/none/slotdigits.xml"));
}

TEST_F(XmlParserTest, AWriteRemovesWhatAKilledWriteLeft) {
  // The target's name plus a dot and six characters, the pattern of Qt's temporary files.
  const QString left = path() + ".Ab12Cd";
  writeFile(left, "<xml>\n<settings>");
  QFile leftFile(left);
  ASSERT_TRUE(leftFile.open(QIODevice::ReadWrite));
  // Dated an hour back (3600 seconds) so that the leftover does not look like a write still under
  // way; setting the time needs the file open.
  ASSERT_TRUE(leftFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  // Closed first, since some systems refuse to delete a file that is still open.
  leftFile.close();
  CXMLParser parser(path());
  parser.set("settings", "digit", "6");
  ASSERT_TRUE(parser.update());
  EXPECT_FALSE(QFile::exists(left));
  // Hidden entries are listed as well, so a leftover whose name starts with a dot would also show.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"slotdigits.xml"});
  EXPECT_EQ(CXMLParser(path()).get("settings", "digit"), "6");
}

}  // namespace
