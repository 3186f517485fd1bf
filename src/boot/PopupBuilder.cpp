#include "boot/PopupBuilder.h"

namespace bd {

void BuildPopups(MainSceneParts& /*parts*/) {}

}  // namespace bd
