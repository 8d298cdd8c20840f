// The trends as the main form's life cycle calls them.
#pragma once

namespace tarvindo {

class ITrends {
 public:
  virtual ~ITrends() = default;
  // Links the variables to the chart objects of the screens; 'reset' empties the links first.
  virtual void FindGrafikonIDs(bool reset) = 0;
};

// Until the trends are built: no variable is linked to a chart.
class TTrendsStandIn : public ITrends {
 public:
  void FindGrafikonIDs(bool) override {}
};

} // namespace tarvindo
