#include "account/for_record_panel.h"

#include <string>

#include "account/for_record_entry.h"
#include "account/user_wallet_panel.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "ui/game_object_pool.h"

namespace tb {

ForRecordPanel* ForRecordPanel::Build(Node* parent) {
  Node* panel = BuildAccountCard(parent, "ForRecordPanel", 1405, "Exchange history", {960, 1500});
  ui::AddList(panel, "List", {0, -40}, {880, 1240});
  // As the wallet says it: an empty list alone reads as a page that failed to load.
  AddLocalizedLabel(panel, "NoData", 1404, "No records yet", {0, -40}, {700, 100},
                    {.size = 44, .color = Color::Rgba(150, 120, 90)});
  ForRecordEntry::BuildTemplate(panel);
  return panel->parent()->AddComponent<ForRecordPanel>();
}

void ForRecordPanel::OnCreate() {
  Node& panel = node().Get("Panel");
  obj = &panel.Get("ForRecord");
  obj->Require<ForRecordEntry>();
  Parent = &panel.Get("List/Viewport/Content");
  NoData = &panel.Get("NoData");
  BindCardClose(*this);
}

// Filled once the whole screen is active (see UserWalletPanel::Open).
void ForRecordPanel::Open() {
  node().SetActive(true);
  gg();
}
void ForRecordPanel::Close() { node().SetActive(false); }
bool ForRecordPanel::IsShown() const { return node().active_in_hierarchy(); }

void ForRecordPanel::gg() {
  ClearDatas();
  const auto& records = UserData::forRecords();
  NoData->SetActive(!records || records->empty());
  if (!records) return;
  GameObjectPool& pool = *GameObjectPool::Instance();
  for (size_t i = 0; i < records->size(); ++i) {
    Node* row = pool.CreateObject(kPoolKey, *obj, Parent, CoordinateSys::Local);
    // Numbered in the order shown, so a scripted run and the text-fit report can tell rows apart.
    row->set_name(obj->name() + std::to_string(i));
    row->Require<ForRecordEntry>().SetData((*records)[i]);
  }
}

void ForRecordPanel::ClearDatas() {
  GameObjectPool& pool = *GameObjectPool::Instance();
  for (size_t i = Parent->child_count(); i-- > 0;) pool.CollectObject(Parent->child(i), 0);
}

}  // namespace tb
