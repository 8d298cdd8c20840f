#include "Mask.h"

#include "ArtFormula.h"

namespace tarvindo {

[[noreturn]] static void InvalidMask(const QString &mask, int index) {
  // One call: a "%1" in the mask itself must stay as it is.
  throw EMaskException(
      QStringLiteral("'%1' is an invalid mask at (%2)").arg(mask, QString::number(index + 1)));
}

TMask::TMask(const QString &mask) {
  const int n = int(mask.size());
  bool skipTo = false;
  int groups = 0;
  int i = 0;
  auto write = [&](TMaskState st) {
    if (skipTo && ++groups > kMaxGroups)
      InvalidMask(mask, i);
    st.SkipTo = skipTo;
    skipTo = false;
    FMask.push_back(st);
  };
  for (; i < n; ++i) {
    const char16_t c = mask.at(i).unicode();
    if (c == u'*') {
      skipTo = true;
    } else if (c == u'?') {
      // a "?" right after "*" is absorbed by it
      if (!skipTo) {
        TMaskState st;
        st.State = msAny;
        write(st);
      }
    } else if (c == u'[') {
      TMaskState st;
      st.State = msSet;
      ++i;
      if (i < n && mask.at(i) == u'!') {
        st.Negate = true;
        ++i;
      }
      int last = -1;
      while (i < n && mask.at(i) != u']') {
        const char16_t m = mask.at(i).unicode();
        if (m == u'-') {
          if (last < 0)
            InvalidMask(mask, i);
          ++i;
          if (i >= n)
            InvalidMask(mask, i); // the range has no end character
          const int to = mask.at(i).unicode();
          for (int k = last; k <= to && k < 256; ++k)
            st.CharSet.set(size_t(k));
        } else {
          last = m;
          if (m < 256)
            st.CharSet.set(m);
        }
        ++i;
      }
      if (i >= n || st.CharSet.none())
        InvalidMask(mask, i);
      write(st);
    } else {
      TMaskState st;
      st.Literal = c;
      write(st);
    }
  }
  TMaskState end;
  end.State = msEnd;
  write(end);
}

bool TMask::TMaskState::Accepts(char16_t c) const {
  switch (State) {
  case msLiteral:
    return c == Literal;
  case msAny:
    return true;
  case msSet:
    if (c > 255)
      return Negate;
    return CharSet.test(c) != Negate;
  case msEnd:
    return false;
  }
  return false;
}

// Glob matching with one resume point: every state but "*" takes exactly one character, so
// resuming only the last "*" finds a match whenever any assignment of the groups does.
bool TMask::Matches(const QString &text) const {
  const int n = int(text.size());
  std::vector<int> tok; // state indexes, -1 for the "*" in front of a state
  tok.reserve(FMask.size() * 2);
  for (size_t i = 0; i < FMask.size(); ++i) {
    if (FMask[i].SkipTo)
      tok.push_back(-1);
    tok.push_back(int(i));
  }
  const int pn = int(tok.size());
  int pi = 0, ti = 0, starPi = -1, starTi = 0;
  for (;;) {
    if (pi < pn && tok[size_t(pi)] == -1) {
      starPi = pi++;
      starTi = ti;
      continue;
    }
    if (pi < pn) {
      const TMaskState &st = FMask[size_t(tok[size_t(pi)])];
      if (st.State == msEnd) {
        if (ti == n)
          return true;
      } else if (ti < n && st.Accepts(text.at(ti).unicode())) {
        ++pi;
        ++ti;
        continue;
      }
    }
    if (starPi < 0 || starTi >= n)
      return false;
    ti = ++starTi;
    pi = starPi + 1;
  }
}

bool LikeMatch(const QString &text, const QString &mask) {
  return TMask(mask).Matches(text);
}

} // namespace tarvindo
