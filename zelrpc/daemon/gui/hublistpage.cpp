#include "zelrpc/daemon/gui/hublistpage.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <span>

namespace {

struct Column {
  const char* title;
  int width;  // pixels
};

constexpr Column LocalColumns[] = {{"Service", 80}, {"filter", 80}, {"port", 40}, {"pid", 40}, {"used", 50}};
constexpr Column ClientColumns[] = {{"Host", 100}};
constexpr Column ListAllColumns[] = {{"Host", 90}, {"Service", 80}, {"filter", 80}, {"port", 80}, {"Use", 80}};

struct Layout {
  const char* name;
  std::span<const Column> columns;
};

Layout layoutOf(HubListKind kind)
{
  switch (kind) {
  case HubListKind::Local:
    return {"localList", LocalColumns};
  case HubListKind::Client:
    return {"clientList", ClientColumns};
  case HubListKind::ListAll:
    break;
  }
  return {"listAllList", ListAllColumns};
}

}  // namespace

HubListPage::HubListPage(HubListKind kind, QWidget* parent) : QWidget(parent), list_(new QTreeWidget(this))
{
  const Layout layout = layoutOf(kind);
  list_->setObjectName(layout.name);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->header()->setStretchLastSection(false);
  QStringList titles;
  for (const Column& column : layout.columns)
    titles << QString::fromLatin1(column.title);
  list_->setHeaderLabels(titles);
  for (int i = 0; i < static_cast<int>(layout.columns.size()); ++i)
    list_->setColumnWidth(i, layout.columns[i].width);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 6, 4);
  box->addWidget(list_);
}

void HubListPage::insertTop(const QStringList& texts, std::uint64_t id)
{
  auto* item = new QTreeWidgetItem(texts);
  item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(id));
  list_->insertTopLevelItem(0, item);
}

QTreeWidgetItem* HubListPage::find(std::uint64_t id) const
{
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toULongLong() == id)
      return item;
  }
  return nullptr;
}

void HubListPage::remove(std::uint64_t id)
{
  delete find(id);
}

void HubListPage::setText(std::uint64_t id, int column, const QString& text)
{
  if (QTreeWidgetItem* item = find(id))
    item->setText(column, text);
}

void HubListPage::clear()
{
  list_->clear();
}
