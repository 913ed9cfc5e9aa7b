/*
 * Loads the player's message catalog and installs a lookup from message ids to its texts. Install
 * copies every text, so the lookup reads only texts_ and never the Catalog. Close removes the
 * lookup before the texts are freed.
 */
#include "app/run/player_catalog.h"

#include "common/messages.h"
#include "lib/system/engine/catalog_files.h"

namespace tembrovia {

bool PlayerCatalog::Open() {
  std::optional<Catalog> catalog = LoadCatalog(kPlayerCatalogName);
  if (catalog) Install(*catalog);
  return catalog.has_value();
}

void PlayerCatalog::Install(const Catalog& catalog) {
  // Closing first makes a second Install replace the previous lookup and texts.
  Close();
  texts_.resize(kMessageCount);
  for (int id = 0; id < kMessageCount; ++id) {
    if (std::optional<std::string_view> text = catalog.Find(id)) texts_[id] = std::string(*text);
  }
  SetMessageLookup([this](int id) -> const char* {
    // Ids out of range, or without a text in the catalog, give null.
    if (id < 0 || id >= static_cast<int>(texts_.size()) || !texts_[id]) return nullptr;
    return texts_[id]->c_str();
  });
  installed_ = true;
}

void PlayerCatalog::Close() {
  if (installed_) SetMessageLookup({});
  installed_ = false;
  texts_.clear();
}

}  // namespace tembrovia
