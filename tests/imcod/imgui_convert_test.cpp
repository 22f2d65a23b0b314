// Conversions started from NvImCod's main dialog: run to the end through the progress dialog,
// cancelled, or failed and reported in an error box.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imcod/convert.h"
#include "imcod/convertworker.h"
#include "imcod/gui/imres.h"
#include "imcod/gui/maindlg.h"
#include "imcod/gui/progressdlg.h"
#include "tests/imcod/imguitest.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace imgui_convert_test {

using imguitest::kAdm;
using imguitest::ModalDriver;
using imguitest::WaitUntil;
using namespace tiffmake;

namespace {

class ImGuiConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ImResLoad(kAdm + "NvImCod_FR.res"));
    ASSERT_FALSE(work.path().empty());
    std::filesystem::create_directory(work / "tmp");
  }
  void TearDown() override {
    EXPECT_TRUE(WaitUntil([] { return !ConvertWorkerRunning(); }));
    ProgressWaitWorker();
  }

  // What the conversion core writes for the same file on its own.
  Bytes Expected(const std::string& source, int lzw) {
    std::filesystem::create_directory(work / "ref");
    ConvertJob job;
    job.source = source;
    job.destination = work / "ref/expected.tif";
    job.tempDir = work / "ref/";
    job.lzw = lzw;
    ConvertSetCancel(0);
    EXPECT_EQ(ConvertImage(job), 0);
    return ReadFile(job.destination);
  }

  void Fill(MainDialog& dialog, const std::string& source, const std::string& destination,
            const std::string& temp) {
    dialog.sourceEdit()->setText(QString::fromStdString(source));
    dialog.destinationEdit()->setText(QString::fromStdString(destination));
    dialog.tempEdit()->setText(QString::fromStdString(temp));
  }

  // A grey image tall enough for the progress dialog to be seen at work.
  std::string TallSource() {
    const std::string path = work / "tall.tif";
    WriteFile(path, StripImage(256, 30000, 1, Pattern(256, 30000, 1), 64));
    return path;
  }

  ScratchDir work;
};

TEST_F(ImGuiConvert, StartRunsTheConversionToTheEndWithTheFieldsAndLzwBox) {
  const std::string source = work / "in.tif";
  WriteFile(source, StripImage(300, 200, 3, Pattern(300, 200, 3), 16));
  for (bool lzw : {true, false}) {
    const std::string destination = work / (lzw ? "lzw.tif" : "raw.tif");
    MainDialog dialog;
    Fill(dialog, source, destination, work / "tmp/");
    dialog.lzwBox()->setChecked(lzw);
    QString done;
    ModalDriver driver([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        done = box->text();
        box->accept();
      }
    });
    dialog.startButton()->click();
    // The progress dialog may end before the driver sees it.
    ASSERT_FALSE(driver.seen.empty());
    EXPECT_EQ(driver.seen.back(), "QMessageBox") << lzw;
    EXPECT_EQ(done, QString::fromUtf8("L'image a \xC3\xA9t\xC3\xA9 convertie : ") +
                        QString::fromStdString(destination));
    EXPECT_EQ(ReadFile(destination), Expected(source, lzw ? 1 : 0)) << lzw;
    EXPECT_TRUE(std::filesystem::is_empty(work / "tmp")) << lzw;
  }
}

TEST_F(ImGuiConvert, TheProgressDialogEndsWithOneWhenTheFileIsWritten) {
  const std::string source = work / "in.tif";
  WriteFile(source, StripImage(65, 10, 1, Pattern(65, 10, 1), 10));
  ConvertJob& job = ConvertWorkerJob();
  job = ConvertJob{};
  job.source = source;
  job.destination = work / "out.tif";
  job.tempDir = work / "tmp/";
  EXPECT_EQ(RunProgressDialog(nullptr, job), 1);
  EXPECT_EQ(ReadFile(job.destination), Expected(source, 1));
  EXPECT_TRUE(std::filesystem::is_empty(work / "tmp"));
}

TEST_F(ImGuiConvert, CancelEndsTheDialogAtOnceAndLeavesNoFileBehind) {
  const std::string source = TallSource();
  const std::string destination = work / "out.tif";
  enum class How { Button, CloseWindow };
  for (How how : {How::Button, How::CloseWindow}) {
    MainDialog dialog;
    // Without its separator the directory is still where the temporary files go.
    Fill(dialog, source, destination, work / "tmp");
    QString title;
    bool tempFilesInDir = false;
    ModalDriver driver([&](QWidget* w) {
      auto* progress = qobject_cast<ProgressDialog*>(w);
      if (progress == nullptr || progress->bar()->value() < 1) return;
      title = progress->windowTitle();
      tempFilesInDir = !std::filesystem::is_empty(work / "tmp");
      if (how == How::Button) {
        progress->cancelButton()->click();
      } else {
        progress->close();
      }
    });
    dialog.startButton()->click();
    EXPECT_EQ(driver.seen, std::vector<std::string>{"ProgressDialog"});
    EXPECT_EQ(title.toStdString(), source);
    // The level files are open but have no name there, so that a killed run leaves none.
    EXPECT_FALSE(tempFilesInDir);
    EXPECT_TRUE(WaitUntil([] { return !ConvertWorkerRunning(); }));
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_TRUE(std::filesystem::is_empty(work / "tmp"));
    EXPECT_EQ(work.Entries(), (std::vector<std::string>{"tall.tif", "tmp"}));
  }
}

TEST_F(ImGuiConvert, ANewStartRightAfterACancelRunsToTheEnd) {
  const std::string tall = TallSource();
  const std::string small = work / "small.tif";
  WriteFile(small, StripImage(130, 70, 3, Pattern(130, 70, 3), 70));
  MainDialog dialog;
  Fill(dialog, tall, work / "cancelled.tif", work / "tmp/");
  bool cancelled = false;
  int boxes = 0;
  ModalDriver driver([&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      ++boxes;
      box->accept();
    }
    auto* progress = qobject_cast<ProgressDialog*>(w);
    if (progress == nullptr || cancelled || progress->bar()->value() < 1) return;
    cancelled = true;
    progress->cancelButton()->click();
  });
  dialog.startButton()->click();
  ASSERT_TRUE(cancelled);
  // Nothing is said of a cancelled conversion.
  EXPECT_EQ(boxes, 0);
  Fill(dialog, small, work / "next.tif", work / "tmp/");
  dialog.startButton()->click();
  EXPECT_EQ(ReadFile(work / "next.tif"), Expected(small, 1));
  EXPECT_FALSE(std::filesystem::exists(work / "cancelled.tif"));
  EXPECT_TRUE(std::filesystem::is_empty(work / "tmp"));
  EXPECT_EQ(boxes, 1);
}

TEST_F(ImGuiConvert, AFailedConversionShowsStringOneAndItsCauseInAnErrorBoxTitledNvImCod) {
  const std::string source = work / "in.tif";
  // Two levels: the second waits in the temporary directory.
  WriteFile(source, StripImage(200, 100, 1, Pattern(200, 100, 1), 100));
  struct Case {
    const char* what;
    std::string source;
    std::string destination;
    std::string temp;
    const char* cause;  // UTF-8
    std::string file;
  };
  const Case cases[] = {
      {"destination not created", source, work / "missing/out.tif", work / "tmp/",
       "La destination ne peut pas \xC3\xAAtre \xC3\xA9"
       "crite : ",
       work / "missing/out.tif"},
      {"source missing", work / "none.tif", work / "out.tif", work / "tmp/",
       "La source est illisible ou endommag\xC3\xA9"
       "e : ",
       work / "none.tif"},
      {"temporary directory missing", source, work / "out.tif", work / "gone/",
       "Le r\xC3\xA9pertoire temporaire n'est pas accessible en \xC3\xA9"
       "criture : ",
       work / "gone/"},
  };
  const QString reason =
      QLatin1String(" (") + QString::fromLocal8Bit(std::strerror(ENOENT)) + QLatin1Char(')');
  for (const Case& c : cases) {
    MainDialog dialog;
    Fill(dialog, c.source, c.destination, c.temp);
    int boxes = 0;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool owned = true;
    ModalDriver driver([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        ++boxes;
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        owned = box->parentWidget() != nullptr;
        box->accept();
      }
    });
    dialog.startButton()->click();
    EXPECT_EQ(boxes, 1) << c.what;
    EXPECT_EQ(text, QString::fromUtf8("La conversion de l'image a \xC3\xA9"
                                      "chou\xC3\xA9.\n") +
                        QString::fromUtf8(c.cause) + QString::fromStdString(c.file) + reason)
        << c.what;
    EXPECT_EQ(title, QLatin1String("NvImCod")) << c.what;
    EXPECT_EQ(icon, QMessageBox::Critical) << c.what;
    EXPECT_FALSE(owned) << c.what;
    EXPECT_FALSE(std::filesystem::exists(work / "out.tif")) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(work / "tmp")) << c.what;
  }
}

TEST_F(ImGuiConvert, AnExistingDestinationIsReplacedOnlyWhenTheUserAgreesAndKeepsItsMode) {
  const std::string source = work / "in.tif";
  const std::string destination = work / "out.tif";
  WriteFile(source, StripImage(300, 200, 3, Pattern(300, 200, 3), 16));
  const Bytes before(100, 7);
  for (bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    WriteFile(destination, before);
    ASSERT_EQ(chmod(destination.c_str(), 0664), 0);
    MainDialog dialog;
    Fill(dialog, source, destination, work / "tmp/");
    std::vector<QString> asked;
    std::vector<QString> told;
    ModalDriver driver([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr) return;
      if (box->icon() == QMessageBox::Question) {
        asked.push_back(box->text());
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
      } else {
        told.push_back(box->text());
        box->accept();
      }
    });
    dialog.startButton()->click();
    EXPECT_EQ(asked, std::vector<QString>{QString::fromStdString(destination) +
                                          QString::fromUtf8(" existe d\xC3\xA9j\xC3\xA0. Le "
                                                            "remplacer ?")});
    struct stat st {};
    ASSERT_EQ(stat(destination.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    if (agree) {
      EXPECT_EQ(ReadFile(destination), Expected(source, 1));
      EXPECT_EQ(told.size(), 1u);
    } else {
      EXPECT_EQ(ReadFile(destination), before);
      EXPECT_TRUE(told.empty());
      EXPECT_EQ(driver.seen, std::vector<std::string>{"QMessageBox"});
    }
  }
}

TEST_F(ImGuiConvert, ADestinationChosenInTheFileDialogIsNotAskedForAgain) {
  const std::string source = work / "in.tif";
  const std::string destination = work / "out.tif";
  WriteFile(source, StripImage(130, 70, 3, Pattern(130, 70, 3), 70));
  WriteFile(destination, Bytes(100, 7));
  MainDialog dialog;
  Fill(dialog, source, "", work / "tmp/");
  std::vector<QMessageBox::Icon> boxes;
  ModalDriver driver([&](QWidget* w) {
    if (auto* f = qobject_cast<QFileDialog*>(w)) {
      // The file dialog's own question is left out: it is the window system's.
      f->setOption(QFileDialog::DontConfirmOverwrite);
      f->selectFile(QString::fromStdString(destination));
      static_cast<QDialog*>(f)->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
      boxes.push_back(box->icon());
      if (box->icon() == QMessageBox::Question) {
        box->button(QMessageBox::Yes)->click();
      } else {
        box->accept();
      }
    }
  });
  dialog.destinationBrowse()->click();
  dialog.startButton()->click();
  EXPECT_EQ(ReadFile(destination), Expected(source, 1));
  EXPECT_EQ(boxes, std::vector<QMessageBox::Icon>{QMessageBox::Information});
  // Once written, it is a file like any other: the next start asks.
  boxes.clear();
  dialog.startButton()->click();
  EXPECT_EQ(boxes,
            (std::vector<QMessageBox::Icon>{QMessageBox::Question, QMessageBox::Information}));
}

TEST_F(ImGuiConvert, ADestinationThatCannotBeWrittenIsRefusedBeforeAnyWork) {
  const std::string source = work / "in.tif";
  WriteFile(source, StripImage(100, 100, 1, Pattern(100, 100, 1), 100));
  std::filesystem::create_directory(work / "folder.tif");
  const struct {
    std::string destination;
    int systemError;
  } cases[] = {{work / "folder.tif", EISDIR}, {work / "missing/out.tif", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    MainDialog dialog;
    Fill(dialog, source, c.destination, work / "tmp/");
    QString text;
    ModalDriver driver([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        text = box->text();
        box->accept();
      }
    });
    dialog.startButton()->click();
    EXPECT_EQ(driver.seen, std::vector<std::string>{"QMessageBox"});
    EXPECT_EQ(text, ImResFailureText(
                        {ConvertCause::kDestinationNotWritable, c.destination, c.systemError}));
    EXPECT_TRUE(std::filesystem::is_empty(work / "tmp"));
  }
}

TEST_F(ImGuiConvert, TheProgressDialogEndsWithTwoWhenTheConversionFails) {
  ConvertJob& job = ConvertWorkerJob();
  job = ConvertJob{};
  job.source = work / "none.tif";
  job.destination = work / "out.tif";
  job.tempDir = work / "tmp/";
  EXPECT_EQ(RunProgressDialog(nullptr, job), 2);
}

TEST_F(ImGuiConvert, TheFailureTextFallsBackToErrorAndTheSystemsReason) {
  WriteFile(work / "bare.res", {'3', '\t', 'x', '\n'});
  ASSERT_TRUE(ImResLoad(work / "bare.res"));
  MainDialog dialog;
  Fill(dialog, work / "none.tif", work / "out.tif", work / "tmp/");
  QString text;
  ModalDriver driver([&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      text = box->text();
      box->accept();
    }
  });
  dialog.startButton()->click();
  EXPECT_EQ(text, QLatin1String("Error\n") + QString::fromStdString(work / "none.tif") +
                      QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
}

}  // namespace

}  // namespace imgui_convert_test
}  // namespace
