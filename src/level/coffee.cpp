#include "level/coffee.h"

#include "level/level_context.h"

void Coffee::Awake() {
    ani = gameObject().GetComponent<wk::Animator>();
    if (InsideGame()) {
        // inside the game: GameMenu item (the bar's coffee indicator) SetActive(true)
    }
}

void Coffee::Collect() {
    if (InsideGame()) {
        // inside the game: GameMenu item's animator SetState(1)
    }
}

WK_COMPONENT(Coffee)
