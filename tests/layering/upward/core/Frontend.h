// A core unit that uses Qt: only ui and app may.
#pragma once

#include <QString>
#include <string>
