#pragma once

// The slow-motion ability: TAB switches it, it drains the special meter, which
// refills by itself.
void RechargeSpecialMeter();
void UpdateSpecialAbility();
void HandleAbilityKey();
