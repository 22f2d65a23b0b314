// The entry of NvImCod: the language chosen from the command line, the shipped language files,
// and what the program does when its language file is there or missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QMessageBox>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imcod/gui/imres.h"
#include "imcod/gui/maindlg.h"
#include "imcod/gui/nvimcod.h"
#include "tests/imcod/imguitest.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace imgui_entry_test {

using imguitest::kAdm;
using imguitest::ModalDriver;

namespace {

const std::string kFrenchFailure = "Impossible de charger le fichier NvImCod_FR.res";
const std::string kEnglishFailure = "Unable to load file NvImCod_EN.res";

// Sets or unsets an environment variable for the life of the object.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvSetting() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(ImGuiLanguage, EnglishOnlyForExactlyDashLowerLAndEnInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    bool english;
  };
  // clang-format off
  const Case cases[] = {
      {{"-l", "EN"}, true},        {{"-l", "en"}, true},         {{"-l", "eN"}, true},
      {{"-L", "en"}, false},       {{"-L", "EN"}, false},        {{"-l"}, false},
      {{"EN"}, false},             {{}, false},                  {{"-l", "EN", "x"}, false},
      {{"x", "-l", "EN"}, false},  {{"-l", "ENG"}, false},       {{"-l", "FR"}, false},
      {{"-lang", "EN"}, false},    {{"-l", " EN"}, false},       {{"-l", ""}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    const ImResLanguage language = ImResChoose(c.args);
    EXPECT_EQ(language.file, c.english ? "NvImCod_EN.res" : "NvImCod_FR.res") << shown;
    EXPECT_EQ(language.failure, c.english ? kEnglishFailure : kFrenchFailure) << shown;
  }
}

TEST(ImGuiLanguage, ShippedFilesHoldEveryStringTheProgramAsksFor) {
  for (const char* name : {"NvImCod_FR.res", "NvImCod_EN.res"}) {
    ASSERT_TRUE(ImResLoad(kAdm + name)) << name;
    EXPECT_EQ(ImResFilePath(kImResIcon), kAdm + "NvImCod.xpm") << name;
    for (int n : {1, 2, 3, 4, 5, 101, 102, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1008})
      EXPECT_FALSE(ImResText(n).isEmpty()) << name << " string " << n;
    for (int n : {kImResDone, kImResReplace}) {
      EXPECT_EQ(ImResText(n).count(QLatin1String("%")), 1) << name << " string " << n;
      EXPECT_TRUE(ImResText(n).contains(QLatin1String("%s"))) << name << " string " << n;
    }
    EXPECT_EQ(ImResText(kImResOutOfMemory).count(QLatin1String("%")), 1) << name;
    EXPECT_TRUE(ImResText(kImResOutOfMemory).contains(QLatin1String("%d"))) << name;
    // One text per failure cause, each naming the file once.
    for (int n = kImResFirstCause;
         n <= kImResFirstCause + static_cast<int>(ConvertCause::kDestinationIsSource) - 1; ++n) {
      EXPECT_EQ(ImResText(n).count(QLatin1String("%")), 1) << name << " string " << n;
      EXPECT_TRUE(ImResText(n).contains(QLatin1String("%s"))) << name << " string " << n;
    }
  }
  // The French file is ISO 8859-1: its accented letters read back as written.
  ASSERT_TRUE(ImResLoad(kAdm + "NvImCod_FR.res"));
  EXPECT_EQ(ImResText(1006), QString::fromUtf8("R\xC3\xA9pertoire temporaire :"));
  EXPECT_EQ(ImResText(kImResFailed), QString::fromUtf8("La conversion de l'image a \xC3\xA9"
                                                       "chou\xC3\xA9."));
  EXPECT_EQ(ImResFailureText({ConvertCause::kUnreadableSource, "/d/\xE9t\xE9.tif", 0}),
            QString::fromUtf8("La conversion de l'image a \xC3\xA9"
                              "chou\xC3\xA9.\n"
                              "La source est illisible ou endommag\xC3\xA9"
                              "e : ") +
                QFile::decodeName("/d/\xE9t\xE9.tif"));
}

TEST(ImGuiLanguage, AFailureTextNamesItsCauseAndFile) {
  ASSERT_TRUE(ImResLoad(kAdm + "NvImCod_EN.res"));
  const QString failed = QLatin1String("The image could not be converted.\n");
  struct Case {
    ConvertError error;
    const char* text;
  };
  const Case cases[] = {
      {{ConvertCause::kUnsupportedSource, "/a/b.tif", 0},
       "The source is not an image this tool converts (8-bit grey, palette or RGB TIFF, "
       "uncompressed or LZW): /a/b.tif"},
      {{ConvertCause::kUnsupportedSource, "/a/b.tif", 0, "SampleFormat 2"},
       "The source is not an image this tool converts (8-bit grey, palette or RGB TIFF, "
       "uncompressed or LZW): /a/b.tif (SampleFormat 2)"},
      {{ConvertCause::kUnreadableSource, "/a/b.tif", ENOENT},
       "The source cannot be read or is damaged: /a/b.tif (No such file or directory)"},
      {{ConvertCause::kDestinationNotWritable, "/ro/out.tif", EACCES},
       "The destination cannot be written: /ro/out.tif (Permission denied)"},
      {{ConvertCause::kTempNotWritable, "/gone/", ENOENT},
       "The temporary directory is not writable: /gone/ (No such file or directory)"},
      {{ConvertCause::kDiskFull, "/full/out.tif", ENOSPC},
       "The disk is full: /full/out.tif (No space left on device)"},
      {{ConvertCause::kDestinationIsSource, "/a/b.tif", 0},
       "The destination is the source itself: /a/b.tif"},
      {{ConvertCause::kNone, "/a/b.tif", ENOMEM}, "/a/b.tif: Cannot allocate memory"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ImResFailureText(c.error), failed + QLatin1String(c.text)) << c.text;

  // Without the language file's texts: the system's reason, else an English text.
  tiffmake::ScratchDir dir;
  tiffmake::WriteFile(dir / "bare.res", {'1', '\t', 'x', '\n'});
  ASSERT_TRUE(ImResLoad(dir / "bare.res"));
  EXPECT_EQ(ImResFailureText({ConvertCause::kDiskFull, "/full/out.tif", ENOSPC}),
            QLatin1String("x\n/full/out.tif: No space left on device"));
  EXPECT_EQ(ImResFailureText({ConvertCause::kUnreadableSource, "/a/b.tif", 0}),
            QLatin1String("x\nThe source cannot be read or is damaged: /a/b.tif"));
  EXPECT_EQ(ImResFailureText({ConvertCause::kDestinationNotWritable, "/a/%s.tif", 0}),
            QLatin1String("x\nThe destination cannot be written: /a/%s.tif"));
}

TEST(ImGuiLanguage, MissingStringsFallBackAndTheMemoryTextTakesTheSize) {
  tiffmake::ScratchDir dir;
  const std::string path = dir / "few.res";
  {
    std::ofstream out(path, std::ios::binary);
    out << "# only two\r\n1\tbroken\r\n2\t%d KB? 100%% no: %d\r\n4\t\r\n";
  }
  ASSERT_TRUE(ImResLoad(path));
  EXPECT_EQ(ImResText(1, "Error"), QLatin1String("broken"));
  EXPECT_EQ(ImResText(3, "Source File"), QLatin1String("Source File"));
  EXPECT_EQ(ImResText(4, "Destination File"), QLatin1String("Destination File"));  // empty
  // Only the first "%d" is replaced; the rest of the text is shown as written.
  EXPECT_EQ(ImResMemoryText(2048), QLatin1String("2048 KB? 100%% no: %d"));

  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "1\tbroken\n";
  }
  ASSERT_TRUE(ImResLoad(path));
  EXPECT_EQ(ImResMemoryText(7), QLatin1String("Not enough memory"));
}

TEST(ImGuiLanguage, AFileWithABadLineOrNoFileLoadsNothing) {
  tiffmake::ScratchDir dir;
  const std::string path = dir / "bad.res";
  for (const char* content : {"1\tgood\nno tab here\n", "x1\ttext\n", "1 \ttext\n", "\ttext\n"}) {
    ASSERT_TRUE(ImResLoad(kAdm + "NvImCod_EN.res"));
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << content;
    }
    EXPECT_FALSE(ImResLoad(path)) << content;
    EXPECT_EQ(ImResText(1, "Error"), QLatin1String("Error")) << content;
  }
  EXPECT_FALSE(ImResLoad(dir / "missing.res"));
}

TEST(ImGuiLanguage, TheFileIsLookedForInTavoAdmElseTheWorkingDirectory) {
  {
    EnvSetting adm("TAVO_ADM", "/opt/adm");
    EXPECT_EQ(ImResPath("NvImCod_FR.res"), "/opt/adm/NvImCod_FR.res");
  }
  {
    EnvSetting adm("TAVO_ADM", "/opt/adm/");
    EXPECT_EQ(ImResPath("NvImCod_FR.res"), "/opt/adm/NvImCod_FR.res");
  }
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    EnvSetting adm("TAVO_ADM", unset);
    EXPECT_EQ(ImResPath("NvImCod_EN.res"), "NvImCod_EN.res");
  }
}

struct BoxSeen {
  bool met = false;
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

ModalDriver BoxCatcher(BoxSeen& box) {
  return ModalDriver([&box](QWidget* w) {
    if (auto* b = qobject_cast<QMessageBox*>(w)) {
      box = {true, b->text(), b->windowTitle(), b->icon()};
      b->accept();
    }
  });
}

TEST(ImGuiEntry, AMissingLanguageFileIsReportedAndEndsWithZero) {
  tiffmake::ScratchDir empty;
  EnvSetting adm("TAVO_ADM", empty.path().c_str());
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  const Case cases[] = {{{}, kFrenchFailure}, {{"-l", "en"}, kEnglishFailure}};
  for (const Case& c : cases) {
    BoxSeen box;
    ModalDriver driver = BoxCatcher(box);
    EXPECT_EQ(NvImCodMain(c.args), 0);
    ASSERT_TRUE(box.met) << c.text;
    // The file's text, then where it was looked for.
    const std::string text = box.text.toStdString();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.text);
    EXPECT_NE(
        text.find('\n' + std::string(c.args.empty() ? "Cherch\xC3\xA9 dans : " : "Looked in: ") +
                  empty.path()),
        std::string::npos)
        << text;
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(driver.seen, std::vector<std::string>{"QMessageBox"});
  }
}

TEST(ImGuiEntry, RunsTheMainDialogInTheChosenLanguageAndEndsWithOne) {
  struct Case {
    std::vector<std::string> args;
    const char* title;
  };
  const Case cases[] = {
      {{"-l", "en"}, "NvImCod - Tiled TIFF conversion"},
      {{"-L", "en"}, "NvImCod - Conversion en TIFF tuil\xC3\xA9"},
  };
  EnvSetting adm("TAVO_ADM", kAdm.c_str());
  for (const Case& c : cases) {
    QString title;
    ModalDriver driver([&title](QWidget* w) {
      if (auto* d = qobject_cast<MainDialog*>(w)) {
        title = d->windowTitle();
        d->close();
      }
    });
    EXPECT_EQ(NvImCodMain(c.args), 1);
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    EXPECT_EQ(driver.seen, std::vector<std::string>{"MainDialog"});
  }
}

TEST(ImGuiEntry, WithoutTavoAdmTheFileComesFromTheWorkingDirectory) {
  tiffmake::ScratchDir dir;
  std::filesystem::copy_file(kAdm + "NvImCod_EN.res", dir / "NvImCod_EN.res");
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EnvSetting adm("TAVO_ADM", nullptr);
  bool opened = false;
  ModalDriver driver([&opened](QWidget* w) {
    if (auto* d = qobject_cast<MainDialog*>(w)) {
      opened = true;
      d->close();
    }
  });
  const int result = NvImCodMain({"-l", "EN"});
  std::filesystem::current_path(back);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(opened);
}

}  // namespace

}  // namespace imgui_entry_test
}  // namespace
