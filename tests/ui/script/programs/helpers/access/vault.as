package helpers.access {
public namespace vault = "urn:helpers:vault";
}
