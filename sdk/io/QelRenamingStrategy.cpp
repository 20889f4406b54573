#include "sdk/io/QelRenamingStrategy.h"

QelRenamingStrategy::~QelRenamingStrategy() = default;
