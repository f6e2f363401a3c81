#pragma once

// Window measures are given in twips; a pixel is 15 of them.
constexpr int twips(int value) { return value / 15; }
