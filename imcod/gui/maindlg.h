// The main dialog of NvImCod: source, destination and temporary directory, the LZW box and the
// start of a conversion, with files dropped on it filling the source or the destination.
// Checks that the destination can be written and asks before replacing one that exists, fills
// the process-wide job and hands it to the progress dialog; says when the conversion is done
// and why it failed. Never converts anything itself.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

class MainDialog : public QDialog {
  Q_OBJECT

 public:
  explicit MainDialog(QWidget* parent = nullptr);

  QLineEdit* sourceEdit() const { return source_; }
  QLineEdit* destinationEdit() const { return destination_; }
  QLineEdit* tempEdit() const { return temp_; }
  QCheckBox* lzwBox() const { return lzw_; }
  QPushButton* sourceBrowse() const { return browseSource_; }
  QPushButton* destinationBrowse() const { return browseDestination_; }
  QPushButton* startButton() const { return start_; }

  // Where a dropped file goes: the source when its name ends in "f" or "F", else the
  // destination, with its extension (or none) replaced by ".tif"; a name without any "."
  // goes to the destination unchanged.
  void TakeDroppedFile(const QString& path);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Closing the window ends the dialog with 2.
  void reject() override;

 private:
  void BrowseSource();
  void BrowseDestination();
  void Start();

  QLineEdit* source_;
  QLineEdit* destination_;
  QLineEdit* temp_;
  QCheckBox* lzw_;
  QPushButton* browseSource_;
  QPushButton* browseDestination_;
  QPushButton* start_;
  QString confirmed_;  // a destination the user agreed to replace in the file dialog
};
