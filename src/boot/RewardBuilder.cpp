#include "boot/RewardBuilder.h"

namespace bd {

void BuildRewards(MainSceneParts& /*parts*/) {}

}  // namespace bd
