#include "boot/ShopBuilder.h"

namespace bd {

void BuildShops(MainSceneParts& /*parts*/) {}

}  // namespace bd
