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

double gainToAmplitude (double gainDb) noexcept
{
    if (gainDb == 0.0)
        return 1.0;

    double x = (std::min (gainDb, 8.0) + 60.0) * 4.0;
    if (gainDb < -60.0)
        x = 0.0;

    const auto& table = gainTable().values;
    const int k = std::clamp (static_cast<int> (x), 0, kGainTableSize - 2);
    return table[k] + (table[k + 1] - table[k]) * (x - k);
}

} // namespace duvodad
