#include "zelrpc/daemon/gui/hublistpage.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <span>

namespace {

constexpr const char* LocalColumns[] = {"Service", "filter", "port", "pid", "used"};
constexpr const char* ClientColumns[] = {"Host"};
constexpr const char* ListAllColumns[] = {"Host", "Service", "filter", "port", "Use"};

struct Layout {
  const char* name;
  std::span<const char* const> columns;
};

Layout layoutOf(HubListKind kind) {
  switch (kind) {
    case HubListKind::Local: return {"localList", LocalColumns};
    case HubListKind::Client: return {"clientList", ClientColumns};
    case HubListKind::ListAll: break;
  }
  return {"listAllList", ListAllColumns};
}

}  // namespace

HubListPage::HubListPage(HubListKind kind, QWidget* parent)
    : QWidget(parent), list_(new QTreeWidget(this)) {
  const Layout layout = layoutOf(kind);
  list_->setObjectName(layout.name);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->header()->setStretchLastSection(false);
  QStringList titles;
  for (const char* title : layout.columns) titles << QString::fromLatin1(title);
  list_->setHeaderLabels(titles);
  // Widths in pixels would cut a five-digit port or a long host name in another font: each
  // column follows its title and its rows as the font draws them.
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 6, 4);
  box->addWidget(list_);
}

void HubListPage::insertTop(const QStringList& texts, std::uint64_t id) {
  auto* item = new QTreeWidgetItem(texts);
  item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(id));
  list_->insertTopLevelItem(0, item);
}

QTreeWidgetItem* HubListPage::find(std::uint64_t id) const {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, Qt::UserRole).toULongLong() == id) return item;
  }
  return nullptr;
}

void HubListPage::remove(std::uint64_t id) { delete find(id); }

void HubListPage::setText(std::uint64_t id, int column, const QString& text) {
  if (QTreeWidgetItem* item = find(id)) item->setText(column, text);
}

void HubListPage::clear() { list_->clear(); }
