// placeholder, replaced by the runtime's sources
