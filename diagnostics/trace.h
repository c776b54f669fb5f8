// Test: appends one line describing a value to "log.txt", for debugging by hand.
#pragma once

#include <string>

#include "world/world.h"

void Test(std::string text);
void Test(int value);
void Test(float value);
void Test(double value);
void Test(Vector *vector);
void Test(Matrix *matrix);
