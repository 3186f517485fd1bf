/*
 * Recolours both tabs from one flag, so exactly one looks chosen. Each handle is tested on its
 * own, so a missing image or label does not stop the others updating.
 */
#include "ui/BottomTabsLook.h"

namespace bd {

void BottomTabsLook::OnBottomViewStateChangeCallback(const TypeArgs<bool>& args) { Show(args.value); }

void BottomTabsLook::Show(bool showCars) {
  if (Image* image = carsTab.Get()) image->color = showCars ? chosenColor : otherColor;
  if (Image* image = upgradesTab.Get()) image->color = showCars ? otherColor : chosenColor;
  if (Text* text = carsLabel.Get()) text->color = showCars ? chosenTextColor : otherTextColor;
  if (Text* text = upgradesLabel.Get()) text->color = showCars ? otherTextColor : chosenTextColor;
}

}  // namespace bd
