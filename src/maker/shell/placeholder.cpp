// placeholder, replaced by the maker's sources
