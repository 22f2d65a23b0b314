// One list tab of the daemon's window (Local, Client or List All): a report-style list with the
// tab's columns, filling its page, whose rows are added at the top and found again by the
// identity they were added with. Holds only what it shows; the window decides what goes in.
#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

enum class HubListKind { Local, Client, ListAll };

class HubListPage : public QWidget {
  Q_OBJECT
 public:
  HubListPage(HubListKind kind, QWidget* parent = nullptr);

  // A new first row with these column texts, known afterwards by the identity.
  void insertTop(const QStringList& texts, std::uint64_t id = 0);
  // The row added with the identity is deleted, or one of its texts replaced; no such row is
  // ignored.
  void remove(std::uint64_t id);
  void setText(std::uint64_t id, int column, const QString& text);
  void clear();

 private:
  QTreeWidgetItem* find(std::uint64_t id) const;

  QTreeWidget* list_;
};
