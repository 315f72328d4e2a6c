/*
 * Builds a table of filter gain factors once and exposes it by reference.
 */
#include "DynamicEQEngine.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    struct GainTable
    {
        double values[kGainTableSize];

        GainTable()
        {
            // Steps of 0.25 dB from -60 dB: entry 0 is 10^-1.5, about 0.0316.
            for (int k = 0; k < kGainTableSize; ++k)
                values[k] = std::pow (10.0, (0.25 * k - 60.0) / 40.0);
        }
    };

    const GainTable& gainTable()
    {
        static const GainTable table; // guarded static initialiser
        return table;
    }
} // namespace

const double (&gGainToA)[kGainTableSize] = gainTable().values;

} // namespace duvodad
