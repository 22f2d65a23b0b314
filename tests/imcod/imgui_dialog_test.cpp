// The main dialog of NvImCod: its fields at the start, the browse dialogs, files dropped on it
// and its closing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <string>

#include "imcod/gui/imres.h"
#include "imcod/gui/maindlg.h"
#include "tests/imcod/imguitest.h"
#include "tests/imcod/tiffmake.h"

namespace {
namespace imgui_dialog_test {

using imguitest::kAdm;
using imguitest::ModalDriver;

namespace {

class ImGuiMainDialog : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ImResLoad(kAdm + "NvImCod_FR.res")); }
};

// The dialog's drag and drop handlers, called as a drag session would call them (Qt delivers
// drop events only to the target of a real drag).
class DropTarget : public MainDialog {
 public:
  // Whether the drag would be let in, and then drops its files.
  bool Drop(const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    dragEnterEvent(&enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    dropEvent(&drop);
    return enter.isAccepted();
  }
};

TEST_F(ImGuiMainDialog, StartsWithTheSystemTemporaryDirectoryAndLzwSet) {
  MainDialog dialog;
  EXPECT_TRUE(dialog.sourceEdit()->text().isEmpty());
  EXPECT_TRUE(dialog.destinationEdit()->text().isEmpty());
  EXPECT_EQ(dialog.tempEdit()->text(), QDir::tempPath() + "/");
  EXPECT_TRUE(dialog.lzwBox()->isChecked());
  EXPECT_TRUE(dialog.acceptDrops());
  EXPECT_EQ(dialog.windowTitle(), ImResText(kImResMainDialog));
  EXPECT_EQ(dialog.startButton()->text(), QLatin1String("Convertir"));
  EXPECT_EQ(dialog.lzwBox()->text(), QLatin1String("Compression LZW"));
  // The icon named by the language file, from beside it.
  const QImage icon = dialog.windowIcon().pixmap(32, 32).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(icon.pixelColor(0, 0), QColor("#1F2A44"));
  EXPECT_EQ(icon.pixelColor(4, 4), QColor("#3C7DD9"));
}

TEST_F(ImGuiMainDialog, WithoutAnIconInTheLanguageFileTheDialogKeepsTheDefault) {
  tiffmake::ScratchDir dir;
  tiffmake::WriteFile(dir / "bare.res", {'1', '\t', 'x', '\n'});
  ASSERT_TRUE(ImResLoad(dir / "bare.res"));
  EXPECT_TRUE(ImResFilePath(kImResIcon).empty());
  MainDialog dialog;
  EXPECT_TRUE(dialog.windowIcon().pixmap(32, 32).isNull());
}

TEST_F(ImGuiMainDialog, DroppedFilesFillTheSourceOrTheDestination) {
  struct Case {
    const char* dropped;
    const char* source;       // what the source field then holds
    const char* destination;  // and the destination field
  };
  const Case cases[] = {
      {"/data/image.tif", "/data/image.tif", "keep.tif"},
      {"/data/IMAGE.TIF", "/data/IMAGE.TIF", "keep.tif"},
      {"/data/scan.tiff", "/data/scan.tiff", "keep.tif"},
      {"/data/image.bmp", "keep.tif", "/data/image.tif"},
      {"/data/photo.jpeg", "keep.tif", "/data/photo.tif"},
      {"/data/archive.tar.gz", "keep.tif", "/data/archive.tar.tif"},
      {"/data/name", "keep.tif", "/data/name"},
      {"/data/name.", "keep.tif", "/data/name.tif"},
      {"/data.d/name", "keep.tif", "/data.d/name"},
  };
  for (const Case& c : cases) {
    DropTarget dialog;
    dialog.sourceEdit()->setText("keep.tif");
    dialog.destinationEdit()->setText("keep.tif");
    EXPECT_TRUE(
        dialog.Drop({QUrl::fromLocalFile(c.dropped), QUrl::fromLocalFile("/data/second.tif")}));
    EXPECT_EQ(dialog.sourceEdit()->text().toStdString(), c.source) << c.dropped;
    EXPECT_EQ(dialog.destinationEdit()->text().toStdString(), c.destination) << c.dropped;
  }
}

TEST_F(ImGuiMainDialog, ADropOfNoLocalFileChangesNothing) {
  DropTarget dialog;
  EXPECT_FALSE(dialog.Drop({QUrl("https://example.org/image.tif")}));
  EXPECT_FALSE(dialog.Drop({}));
  EXPECT_TRUE(dialog.sourceEdit()->text().isEmpty());
  EXPECT_TRUE(dialog.destinationEdit()->text().isEmpty());
}

TEST_F(ImGuiMainDialog, BrowseButtonsAskWithTheirTitleAndTifFilterAndFillTheirField) {
  tiffmake::ScratchDir dir;
  const std::string source = dir / "in.tif";
  tiffmake::WriteFile(source, tiffmake::StripImage(70, 4, 1, tiffmake::Pattern(70, 4, 1), 4));
  const std::string destination = dir / "out.tif";

  struct Case {
    bool forSource;
    std::string chosen;
  };
  for (const Case& c : {Case{true, source}, Case{false, destination}}) {
    MainDialog dialog;
    QString title;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool confirmsOverwrite = false;
    ModalDriver driver([&](QWidget* w) {
      if (auto* f = qobject_cast<QFileDialog*>(w)) {
        title = f->windowTitle();
        filters = f->nameFilters();
        mode = f->acceptMode();
        confirmsOverwrite = !f->testOption(QFileDialog::DontConfirmOverwrite);
        f->selectFile(QString::fromStdString(c.chosen));
        static_cast<QDialog*>(f)->accept();  // the file dialog's own accept is protected
      }
    });
    (c.forSource ? dialog.sourceBrowse() : dialog.destinationBrowse())->click();
    EXPECT_EQ(title, ImResText(c.forSource ? kImResSourceTitle : kImResDestinationTitle));
    EXPECT_EQ(filters, QStringList{"Images TIFF (*.tif)"});
    EXPECT_EQ(mode, c.forSource ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (!c.forSource) {
      EXPECT_TRUE(confirmsOverwrite);
    }
    QLineEdit* filled = c.forSource ? dialog.sourceEdit() : dialog.destinationEdit();
    QLineEdit* other = c.forSource ? dialog.destinationEdit() : dialog.sourceEdit();
    EXPECT_EQ(filled->text().toStdString(), c.chosen);
    EXPECT_TRUE(other->text().isEmpty());
    EXPECT_EQ(driver.seen, std::vector<std::string>{"QFileDialog"});
  }
}

TEST_F(ImGuiMainDialog, ABrowseGivenUpLeavesTheFieldAsItWas) {
  MainDialog dialog;
  dialog.sourceEdit()->setText("before.tif");
  ModalDriver driver([](QWidget* w) {
    if (auto* f = qobject_cast<QFileDialog*>(w)) f->reject();
  });
  dialog.sourceBrowse()->click();
  EXPECT_EQ(dialog.sourceEdit()->text(), QLatin1String("before.tif"));
  EXPECT_EQ(driver.seen, std::vector<std::string>{"QFileDialog"});
}

TEST_F(ImGuiMainDialog, TheFilterFallsBackWhenTheLanguageFileLacksIt) {
  tiffmake::ScratchDir dir;
  tiffmake::WriteFile(dir / "bare.res", {'1', '\t', 'x', '\n'});
  ASSERT_TRUE(ImResLoad(dir / "bare.res"));
  MainDialog dialog;
  QString title;
  QStringList filters;
  ModalDriver driver([&](QWidget* w) {
    if (auto* f = qobject_cast<QFileDialog*>(w)) {
      title = f->windowTitle();
      filters = f->nameFilters();
      f->reject();
    }
  });
  dialog.destinationBrowse()->click();
  EXPECT_EQ(title, QLatin1String("Destination File"));
  EXPECT_EQ(filters, QStringList{"tif only (*.tif)"});
}

TEST_F(ImGuiMainDialog, ClosingTheWindowEndsTheDialogWithTwo) {
  MainDialog dialog;
  ModalDriver driver([](QWidget* w) {
    if (auto* d = qobject_cast<MainDialog*>(w)) d->close();
  });
  EXPECT_EQ(dialog.exec(), 2);
}

}  // namespace

}  // namespace imgui_dialog_test
}  // namespace
